// Triangle meshes written inline in scene files (roads and tracks), so that the
// renderer draws them and the physics layer's mesh collider can use the same
// triangles. Positions are in the object's local frame; triangles list three
// indices each, wound clockwise seen from the front (our frame is left-handed).
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/types.h"

namespace sk {

struct MeshData {
    Array<Vec3> vertices;
    Array<int> indices;
    Array<Vec3> normals;  // empty, or one per vertex
    Array<Vec2> uvs;      // empty, or one per vertex
    // Empty, or one per vertex: multiplies the material's colour (model files
    // carry their palette colours and baked ambient occlusion here).
    Array<Color> colors;

    static void describe(StructBuilder<MeshData>& b) {
        b.field("vertices", &MeshData::vertices);
        b.field("indices", &MeshData::indices);
        b.field("normals", &MeshData::normals);
        b.field("uvs", &MeshData::uvs);
        b.field("colors", &MeshData::colors);
    }

    bool empty() const { return vertices.empty(); }
    size_t triangleCount() const { return indices.size() / 3; }
    // Checks the arrays agree: indices in whole triangles and in range, normals
    // uvs and colors absent or one per vertex. On failure `error` says what and where.
    bool validate(std::string& error) const;
};

}  // namespace sk
