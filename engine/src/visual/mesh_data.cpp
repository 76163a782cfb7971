// Checks on inline triangle meshes.
#include "engine/visual/mesh_data.h"

namespace sk {

// Stops at the first fault, describes it in error and returns false; on success error is left as
// it was. Normals, uvs and colors are optional, but a list that is present needs one entry per
// vertex. Empty data passes, so a caller that needs a mesh must test for that itself.
bool MeshData::validate(std::string& error) const {
    if (indices.size() % 3 != 0) {
        error = "'indices' holds " + std::to_string(indices.size()) + " entries, not whole triangles of 3";
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        int v = indices.at(i);
        // The sign is tested first because a negative index cast to size_t becomes a huge number.
        // With 4 vertices, 3 passes and 4 fails.
        if (v < 0 || static_cast<size_t>(v) >= vertices.size()) {
            error = "'indices[" + std::to_string(i) + "]' is " + std::to_string(v) + ", outside the " +
                    std::to_string(vertices.size()) + " vertices";
            return false;
        }
    }
    if (!normals.empty() && normals.size() != vertices.size()) {
        error = "'normals' holds " + std::to_string(normals.size()) + " entries for " +
                std::to_string(vertices.size()) + " vertices";
        return false;
    }
    if (!uvs.empty() && uvs.size() != vertices.size()) {
        error = "'uvs' holds " + std::to_string(uvs.size()) + " entries for " + std::to_string(vertices.size()) +
                " vertices";
        return false;
    }
    if (!colors.empty() && colors.size() != vertices.size()) {
        error = "'colors' holds " + std::to_string(colors.size()) + " entries for " +
                std::to_string(vertices.size()) + " vertices";
        return false;
    }
    return true;
}

}  // namespace sk
