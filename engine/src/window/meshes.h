// GPU meshes: the six primitive shapes, built once, and the inline triangle
// meshes of scene files, uploaded the first time they are drawn.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/visual/mesh_data.h"
#include "engine/visual/mesh_renderer.h"
#include "gl.h"

namespace sk::gfx {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec4 color{1.0f};  // multiplies the material's colour
};

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei indexCount = 0;
    // Bounding sphere in the mesh's own frame, for culling.
    Vec3 centre{0};
    float radius = 0;
};

// Appends a shape's triangles, wound clockwise seen from outside (the
// engine's front-face rule in its left-handed frame).
void buildPrimitive(PrimitiveShape shape, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices);

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    void init();
    const GpuMesh& primitive(PrimitiveShape shape) const { return primitives_[static_cast<int>(shape)]; }
    // The uploaded copy of a scene's triangles (uploaded now if new or changed).
    const GpuMesh& inlineMesh(const MeshData& data);
    // Frees meshes not drawn for a while (their renderers went with a scene).
    void collect(uint64_t frame);

    size_t inlineCount() const { return inline_.size(); }

    // A scene's triangles as vertices (normals made smooth where none were given).
    static void vertices(const MeshData& data, std::vector<MeshVertex>& v, std::vector<uint32_t>& idx);
    static GpuMesh upload(const std::vector<MeshVertex>& v, const std::vector<uint32_t>& idx);
    static void release(GpuMesh& m);

private:
    struct Entry {
        const void* vertexData = nullptr;
        size_t vertexCount = 0;
        size_t indexCount = 0;
        Vec3 first{0};
        uint64_t lastUsed = 0;
        GpuMesh mesh;
    };
    GpuMesh primitives_[6];
    std::unordered_map<const MeshData*, Entry> inline_;
    std::vector<MeshVertex> scratchV_;
    std::vector<uint32_t> scratchI_;
    uint64_t frame_ = 0;
};

}  // namespace sk::gfx
