// Shared collision meshes (see mesh_cache.h).
#include "physics/mesh_cache.h"

#include <algorithm>
#include <string_view>

namespace sk::phys {

namespace {

// Hashes the raw bytes of both arrays, so only bitwise equal data is sure to share a key.
// Different data may share one too, which is why get() still compares the arrays.
uint64_t hashOf(const std::vector<btScalar>& verts, const std::vector<int>& idx) {
    std::hash<std::string_view> h;
    const uint64_t a = h(std::string_view(reinterpret_cast<const char*>(verts.data()), verts.size() * sizeof(btScalar)));
    const uint64_t b = h(std::string_view(reinterpret_cast<const char*>(idx.data()), idx.size() * sizeof(int)));
    return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

// The vectors are moved into the mesh before the Bullet array takes raw pointers into them, so
// neither may be resized afterwards.
std::shared_ptr<SharedMesh> build(std::vector<btScalar>&& verts, std::vector<int>&& idx) {
    auto m = std::make_shared<SharedMesh>();
    m->verts = std::move(verts);
    m->idx = std::move(idx);
    m->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m->idx.size() / 3), m->idx.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m->verts.size() / 3), m->verts.data(), static_cast<int>(3 * sizeof(btScalar)));
    // The bounds Bullet would find by walking every triangle six times: those
    // of the vertices the triangles use.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i : m->idx) {
        const btVector3 v(m->verts[3 * static_cast<size_t>(i)], m->verts[3 * static_cast<size_t>(i) + 1],
                          m->verts[3 * static_cast<size_t>(i) + 2]);
        lo.setMin(v);
        hi.setMax(v);
    }
    m->array->setPremadeAabb(lo, hi);
    m->bvh = std::make_unique<btOptimizedBvh>();
    // The tree is built quantized (the `true`), matching the flag shapeOver() passes to its shape.
    m->bvh->build(m->array.get(), true, lo, hi);
    return m;
}

}  // namespace

std::shared_ptr<const SharedMesh> MeshCache::get(std::vector<btScalar>&& verts, std::vector<int>&& idx) {
    const uint64_t key = hashOf(verts, idx);
    auto range = meshes_.equal_range(key);
    for (auto it = range.first; it != range.second;) {
        std::shared_ptr<const SharedMesh> m = it->second.lock();
        if (!m) {
            // Entries hold weak pointers, so a mesh dies with its last user and its dead entry
            // goes when the same key is next looked up.
            it = meshes_.erase(it);
            continue;
        }
        if (m->verts == verts && m->idx == idx) return m;
        ++it;
    }
    // The arguments are emptied only here; a cache hit returns with them untouched.
    std::shared_ptr<const SharedMesh> m = build(std::move(verts), std::move(idx));
    meshes_.emplace(key, m);
    return m;
}

// The shape borrows the array and the tree through raw pointers, so the caller must keep the
// SharedMesh alive as long as the shape.
std::unique_ptr<btBvhTriangleMeshShape> MeshCache::shapeOver(const SharedMesh& m) {
    auto shape = std::make_unique<btBvhTriangleMeshShape>(m.array.get(), true, false);
    shape->setOptimizedBvh(m.bvh.get());
    return shape;
}

}  // namespace sk::phys
