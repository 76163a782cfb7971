#include "static_batches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/scene_object.h"
#include "scene_pass.h"

namespace sk::gfx {

StaticBatches::~StaticBatches() { release(); }

void StaticBatches::release() {
    for (Group& g : groups_) MeshCache::release(g.mesh);
    groups_.clear();
    members_.clear();
}

void StaticBatches::update(const std::vector<StaticGeometry*>& roots, uint64_t loadCount, MeshCache& meshes,
                           const Material* fallback) {
    const bool same = loadCount == loadCount_ && roots.size() == roots_.size() &&
                      std::equal(roots.begin(), roots.end(), roots_.begin());
    if (same) return;
    loadCount_ = loadCount;
    roots_.assign(roots.begin(), roots.end());
    rebuild(meshes, fallback);
}

namespace {

struct Key {
    int cellX, cellZ;
    const Material* material;
    int layer;
    bool castShadows;
    bool operator<(const Key& o) const {
        return std::tie(cellX, cellZ, material, layer, castShadows) <
               std::tie(o.cellX, o.cellZ, o.material, o.layer, o.castShadows);
    }
};

struct Building {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    struct Span {
        uint32_t indices, firstVertex, vertices;
        Vec3 centre;
        float radius;
    };
    std::vector<Span> spans;
};

}  // namespace

void StaticBatches::rebuild(MeshCache& meshes, const Material* fallback) {
    (void)meshes;
    release();
    std::map<Key, Building> building;
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    for (const StaticGeometry* root : roots_) {
        const float cell = root->cellSize > 0.5f ? root->cellSize : 50.0f;
        auto visit = [&](auto& self, SceneObject& o) -> void {
            if (o.isDestroyed() || !o.activeSelf()) return;
            for (MeshRenderer* r : o.getAll<MeshRenderer>()) {
                if (!mergeable(*r)) continue;
                v.clear();
                idx.clear();
                if (const MeshData* d = r->meshData())
                    MeshCache::vertices(*d, v, idx);
                else
                    buildPrimitive(r->shape, v, idx);
                if (idx.empty()) continue;
                const Mat4 m = o.transform().localToWorld();
                const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(m)));
                const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
                Vec3 lo(1e30f), hi(-1e30f);
                float radius = 0;
                for (MeshVertex& x : v) {
                    x.position = Vec3(m * Vec4(x.position, 1));
                    const Vec3 n = normalMat * x.normal;
                    const float len = glm::length(n);
                    x.normal = len > 1e-8f ? n / len : Vec3(0);
                    lo = glm::min(lo, x.position);
                    hi = glm::max(hi, x.position);
                }
                const Vec3 c = (lo + hi) * 0.5f;
                for (const MeshVertex& x : v) radius = std::max(radius, glm::length(x.position - c));
                Material* mat = r->materialCount() ? r->sharedMaterial() : nullptr;
                const Key key{static_cast<int>(std::floor(c.x / cell)), static_cast<int>(std::floor(c.z / cell)),
                              mat ? mat : fallback, o.layer(), r->castShadows};
                Building& b = building[key];
                const auto base = static_cast<uint32_t>(b.vertices.size());
                b.vertices.insert(b.vertices.end(), v.begin(), v.end());
                // A mirrored object's triangles are turned round, as the per-object draw does with its winding.
                for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                    b.indices.push_back(base + idx[t]);
                    b.indices.push_back(base + idx[mirrored ? t + 2 : t + 1]);
                    b.indices.push_back(base + idx[mirrored ? t + 1 : t + 2]);
                }
                b.spans.push_back({static_cast<uint32_t>(idx.size() / 3 * 3), base, static_cast<uint32_t>(v.size()), c, radius});
                members_.insert(r);
            }
            for (size_t i = 0; i < o.childCount(); ++i) self(self, o.child(i));
        };
        visit(visit, const_cast<StaticGeometry*>(root)->object());
    }
    groups_.reserve(building.size());
    for (auto& [key, b] : building) {
        Group g;
        g.mesh = MeshCache::upload(b.vertices, b.indices);
        g.material = key.material;
        g.layer = key.layer;
        g.castShadows = key.castShadows;
        GLsizei first = 0;
        for (const Building::Span& sp : b.spans) {
            const auto count = static_cast<GLsizei>(sp.indices);
            g.members.push_back(Member{first, count, sp.firstVertex, sp.firstVertex + sp.vertices - 1, sp.centre, sp.radius});
            first += count;
        }
        groups_.push_back(std::move(g));
    }
}

void StaticBatches::collect(const FrameView& view, SceneLists& out) const {
    if (!view.hasCamera) return;
    for (const Group& g : groups_) {
        if (g.layer < 0 || g.layer >= 32 || !(view.cullingMask >> g.layer & 1u)) continue;
        DrawItem item;
        item.mesh = &g.mesh;
        item.model = Mat4(1);
        item.material = g.material;
        item.castShadows = g.castShadows;
        item.mirrored = false;
        item.firstVertex = 0;
        item.lastVertex = g.members.empty() ? 0 : g.members.back().lastVertex;
        item.distance = glm::length(g.mesh.centre - view.cameraPosition);
        if (item.castShadows) out.casters.push_back(item);
        if (!view.sphereVisible(g.mesh.centre, g.mesh.radius)) continue;
        std::vector<DrawItem>& list = item.material->color().a < 0.999f ? out.transparent : out.opaque;
        // Runs of neighbouring objects in view, each one draw.
        item.indexCount = 0;
        for (const Member& m : g.members) {
            if (view.sphereVisible(m.centre, m.radius)) {
                if (item.indexCount == 0) {
                    item.firstIndex = m.firstIndex;
                    item.firstVertex = m.firstVertex;
                }
                item.indexCount += m.indexCount;
                item.lastVertex = m.lastVertex;
                continue;
            }
            if (item.indexCount > 0) list.push_back(item);
            item.indexCount = 0;
        }
        if (item.indexCount > 0) list.push_back(item);
    }
}

}  // namespace sk::gfx
