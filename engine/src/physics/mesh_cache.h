// Triangle meshes shared by the mesh colliders that have the same triangles at
// the same scale (a street's copies of one road piece): the vertex arrays and
// Bullet's bounding-volume tree over them are built once and shared, each
// collider keeping a shape of its own on top (shapes carry their collider).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sk::phys {

struct SharedMesh {
    std::vector<btScalar> verts;  // x, y, z per vertex, scaled
    std::vector<int> idx;         // three per triangle, all in range
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btOptimizedBvh> bvh;
};

class MeshCache {
public:
    // The shared mesh with exactly these vertices and triangles (`idx` not empty).
    std::shared_ptr<const SharedMesh> get(std::vector<btScalar>&& verts, std::vector<int>&& idx);
    // A collider's own shape over a shared mesh.
    static std::unique_ptr<btBvhTriangleMeshShape> shapeOver(const SharedMesh& m);

private:
    std::unordered_multimap<uint64_t, std::weak_ptr<const SharedMesh>> meshes_;
};

}  // namespace sk::phys
