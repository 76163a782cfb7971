#include "static_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/scene_object.h"
#include "scene_pass.h"

namespace sk::gfx {

StaticBatches::~StaticBatches() { release(); }

void StaticBatches::release() {
    for (Group& g : groups_) MeshCache::release(g.mesh);
    groups_.clear();
    cells_.clear();
    members_.clear();
    grids_.clear();
}

const VisibilityCells* StaticBatches::gridOf(const StaticGeometry& root) {
    const VisibilityCells* g = root.object().get<VisibilityCells>();
    return g && !g->isDestroyed() && g->enabled() && g->cellCount() > 0 && g->cellSize > 0 ? g : nullptr;
}

void StaticBatches::update(const std::vector<StaticGeometry*>& roots, uint64_t loadCount, MeshCache& meshes,
                           const Material* fallback) {
    bool same = loadCount == loadCount_ && roots.size() == roots_.size() &&
                std::equal(roots.begin(), roots.end(), roots_.begin());
    for (size_t i = 0; same && i < roots.size(); ++i) same = gridOf(*roots[i]) == grids_[i];
    if (same) return;
    loadCount_ = loadCount;
    roots_.assign(roots.begin(), roots.end());
    rebuild(meshes, fallback);
}

namespace {

// How a material draws in the mesh pass: what the pass reads of it.
struct Look {
    std::string shader, texture;
    float color[4], emission[3];
    explicit Look(const Material& m)
        : shader(m.shader()),
          texture(m.texture()),
          color{m.color().r, m.color().g, m.color().b, m.color().a},
          emission{m.emissionColor().r, m.emissionColor().g, m.emissionColor().b} {}
    bool operator<(const Look& o) const {
        return std::tie(shader, texture, color[0], color[1], color[2], color[3], emission[0], emission[1], emission[2]) <
               std::tie(o.shader, o.texture, o.color[0], o.color[1], o.color[2], o.color[3], o.emission[0],
                        o.emission[1], o.emission[2]);
    }
};

bool drawsAlike(const Material& a, const Material& b) {
    if (&a == &b) return true;
    const Color ca = a.color(), cb = b.color(), ea = a.emissionColor(), eb = b.emissionColor();
    return ca.r == cb.r && ca.g == cb.g && ca.b == cb.b && ca.a == cb.a && ea.r == eb.r && ea.g == eb.g &&
           ea.b == eb.b && a.texture() == b.texture() && a.shader() == b.shader();
}

struct Key {
    int root, gridCell, cellX, cellZ;
    Look look;
    int layer;
    bool castShadows;
    bool operator<(const Key& o) const {
        return std::tie(root, gridCell, cellX, cellZ, look, layer, castShadows) <
               std::tie(o.root, o.gridCell, o.cellX, o.cellZ, o.look, o.layer, o.castShadows);
    }
};

// The order of members in a cell: parts that stop at a distance (nearest
// stop first), then those drawn at every distance, then those that start at
// one (nearest start first), so that the versions one view picks mostly
// neighbour each other and the parts drawn at every distance.
bool drawnBefore(Vec2 a, Vec2 b) {
    if (a == b) return false;
    auto rank = [](Vec2 r) { return r.y > 0 ? 0 : r.x > 0 ? 2 : 1; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return rank(a) == 0 ? a.y < b.y : a.x < b.x;
}

// The way a triangle faces: one of the six axes (its corners' normals all
// along it), or kAnyFacing.
int facingOf(const Vec3& normalSum) {
    const float len = glm::length(normalSum);
    if (len < 1e-6f) return kAnyFacing;
    const Vec3 n = normalSum / len;
    for (int i = 0; i < kAnyFacing; ++i)
        if (glm::dot(n, kFacingAxes[i]) > 0.9999f) return i;
    return kAnyFacing;
}

struct CellKey {
    int root, gridCell, cellX, cellZ;
    bool operator<(const CellKey& o) const {
        return std::tie(root, gridCell, cellX, cellZ) < std::tie(o.root, o.gridCell, o.cellX, o.cellZ);
    }
};

float distanceToBox(const Vec3& p, const Vec3& lo, const Vec3& hi) {
    return glm::length(glm::max(glm::max(lo - p, p - hi), Vec3(0)));
}

struct Building {
    struct Span {
        uint32_t indices, firstVertex, vertices;
        Vec3 centre;
        float radius;
        Vec3 origin;
        float plane;
    };
    struct Part {
        const Material* material;
        Vec2 lodRange;
        int facing;
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<Span> spans;
    };
    // One per material, distance range and facing, in the order first met.
    std::vector<Part> parts;
    Part& part(const Material* m, Vec2 lodRange, int facing) {
        for (Part& p : parts)
            if (p.material == m && p.lodRange == lodRange && p.facing == facing) return p;
        parts.push_back(Part{m, lodRange, facing, {}, {}, {}});
        return parts.back();
    }
};

// An object whose Animator runs moves its parts; one switched off at the load
// leaves them where they stand.
bool animated(const SceneObject& o) {
    const Animator* a = o.get<Animator>();
    return a && a->enabled();
}

}  // namespace

void StaticBatches::rebuild(MeshCache& meshes, const Material* fallback) {
    (void)meshes;
    release();
    std::map<Key, Building> building;
    std::array<std::vector<uint32_t>, kFacings> facing;
    std::vector<uint32_t> remap;
    std::map<CellKey, size_t> cellIndex;
    auto cellOf = [&](const CellKey& k) {
        auto [it, added] = cellIndex.try_emplace(k, cells_.size());
        if (added) cells_.emplace_back();
        return it->second;
    };
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    grids_.assign(roots_.size(), nullptr);
    for (size_t ri = 0; ri < roots_.size(); ++ri) {
        const StaticGeometry* root = roots_[ri];
        auto* grid = const_cast<VisibilityCells*>(gridOf(*root));
        if (grid) grid->prepare();
        grids_[ri] = grid;
        // Cells of the visibility grid when there is one, so a cell hidden from the camera is a group left out.
        const float cell = grid ? grid->cellSize : root->cellSize > 0.5f ? root->cellSize : 50.0f;
        const Vec2 origin = grid ? grid->origin : Vec2(0);
        auto visit = [&](auto& self, SceneObject& o) -> void {
            if (o.isDestroyed() || !o.activeSelf() || animated(o)) return;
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
                Material* own = r->materialCount() ? r->sharedMaterial() : nullptr;
                const Material* mat = own ? own : fallback;
                int cellX = static_cast<int>(std::floor((c.x - origin.x) / cell));
                int cellZ = static_cast<int>(std::floor((c.z - origin.y) / cell));
                // In the grid's cell it belongs to; one too big for it is grouped by its own square, always drawn.
                const int gridCell = grid ? grid->cellOfBounds(lo, hi) : -1;
                if (gridCell >= 0) {
                    cellX = gridCell % grid->columns;
                    cellZ = gridCell / grid->columns;
                }
                // Parts without a grid share cells across static parts; a grid's cells are its own.
                const Key key{grid ? static_cast<int>(ri) + 1 : 0, gridCell, cellX, cellZ, Look(*mat), o.layer(),
                              r->castShadows};
                // A mirrored object's triangles are turned round, as the per-object draw does with its winding;
                // each goes with the others facing its way.
                for (auto& f : facing) f.clear();
                for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                    const uint32_t a = idx[t], b = idx[mirrored ? t + 2 : t + 1], cc = idx[mirrored ? t + 1 : t + 2];
                    auto& f = facing[static_cast<size_t>(facingOf(v[a].normal + v[b].normal + v[cc].normal))];
                    f.insert(f.end(), {a, b, cc});
                }
                for (int side = 0; side < kFacings; ++side) {
                    const std::vector<uint32_t>& tris = facing[static_cast<size_t>(side)];
                    if (tris.empty()) continue;
                    Building::Part& b = building[key].part(mat, r->lodRange, side);
                    const auto base = static_cast<uint32_t>(b.vertices.size());
                    remap.assign(v.size(), ~0u);
                    float plane = 1e30f;
                    for (uint32_t i : tris) {
                        if (remap[i] == ~0u) {
                            remap[i] = static_cast<uint32_t>(b.vertices.size());
                            b.vertices.push_back(v[i]);
                            if (side < kAnyFacing) plane = std::min(plane, glm::dot(kFacingAxes[side], v[i].position));
                        }
                        b.indices.push_back(remap[i]);
                    }
                    b.spans.push_back({static_cast<uint32_t>(tris.size()), base,
                                       static_cast<uint32_t>(b.vertices.size()) - base, c, radius,
                                       o.transform().position(), plane});
                }
                Cell& cl = cells_[cellOf(CellKey{key.root, key.gridCell, key.cellX, key.cellZ})];
                cl.lo = glm::min(cl.lo, lo);
                cl.hi = glm::max(cl.hi, hi);
                members_.insert(r);
            }
            for (size_t i = 0; i < o.childCount(); ++i) self(self, o.child(i));
        };
        visit(visit, const_cast<StaticGeometry*>(root)->object());
    }
    groups_.reserve(building.size());
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (auto& [key, b] : building) {
        Group g;
        g.layer = key.layer;
        g.castShadows = key.castShadows;
        g.cells = key.root > 0 ? grids_[static_cast<size_t>(key.root - 1)] : nullptr;
        g.cell = key.gridCell;
        g.lodCell = cellIndex.at(CellKey{key.root, key.gridCell, key.cellX, key.cellZ});
        vertices.clear();
        indices.clear();
        GLsizei first = 0;
        // Within a version: tops, then what faces every way, then the sides,
        // then undersides, which a camera above the ground never sees: what
        // it culls then ends a run rather than splitting one.
        static constexpr int kFacingOrder[kFacings] = {2, 3, 0, 6, 4, 5, 1};
        std::stable_sort(b.parts.begin(), b.parts.end(), [](const Building::Part& x, const Building::Part& y) {
            if (x.lodRange != y.lodRange) return drawnBefore(x.lodRange, y.lodRange);
            return kFacingOrder[x.facing] < kFacingOrder[y.facing];
        });
        for (const Building::Part& p : b.parts) {
            const auto base = static_cast<uint32_t>(vertices.size());
            vertices.insert(vertices.end(), p.vertices.begin(), p.vertices.end());
            for (uint32_t i : p.indices) indices.push_back(base + i);
            const size_t firstMember = g.members.size();
            for (const Building::Span& sp : p.spans) {
                const auto count = static_cast<GLsizei>(sp.indices);
                const GLuint fv = base + sp.firstVertex;
                g.members.push_back(Member{first, count, fv, fv + sp.vertices - 1, sp.centre, sp.radius, p.lodRange,
                                           sp.origin, p.facing, sp.plane});
                first += count;
            }
            g.ranged = g.ranged || p.lodRange != Vec2(0);
            g.subs.push_back(Sub{p.material, firstMember, g.members.size()});
        }
        g.mesh = MeshCache::upload(vertices, indices);
        groups_.push_back(std::move(g));
    }
}

void StaticBatches::collectRuns(const Group& g, size_t first, size_t end, const Material* material,
                                const FrameView& view, const Vec3& eye, const DrawItem& proto, SceneLists& out) {
    DrawItem item = proto;
    item.material = material;
    std::vector<DrawItem>& list = material->color().a < 0.999f ? out.transparent : out.opaque;
    // Runs of neighbouring objects in view, each one draw. A few triangles
    // that face away or are out of view cost less drawn than a draw call
    // more, so a run goes on over them; never over a version not picked (it
    // would draw over the one that is). Measured in a software rasteriser, a
    // draw costs about what 30-40 triangles do: over 96 a city view gave it
    // 15 % more triangles than it drew, for fewer draws but a slower frame.
    constexpr GLsizei kBridge = 3 * 8;
    item.indexCount = 0;
    GLsizei gap = 0;
    GLuint gapLo = 0, gapHi = 0;
    float gapFarthest = 0;
    // How far the run's farthest member reaches: a run wholly before the
    // fog's start is drawn without it.
    auto reach = [&](const Member& m) { return glm::length(m.centre - view.cameraPosition) + m.radius; };
    auto flush = [&] {
        if (item.indexCount > 0) list.push_back(item);
        item.indexCount = 0;
        gap = 0;
    };
    for (size_t i = first; i < end; ++i) {
        const Member& m = g.members[i];
        if (!m.drawnFrom(eye)) {
            flush();
            continue;
        }
        if (!m.facesTowards(view.cameraPosition) || !view.sphereWorthDrawing(m.centre, m.radius)) {
            if (item.indexCount == 0) continue;
            if (gap == 0) gapLo = m.firstVertex, gapHi = m.lastVertex, gapFarthest = 0;
            gap += m.indexCount;
            gapFarthest = std::max(gapFarthest, reach(m));
            gapLo = std::min(gapLo, m.firstVertex);
            gapHi = std::max(gapHi, m.lastVertex);
            if (gap > kBridge) flush();
            continue;
        }
        if (item.indexCount == 0) {
            item.firstIndex = m.firstIndex;
            item.firstVertex = m.firstVertex;
            item.lastVertex = m.lastVertex;
            // Sorted by its first object, not the whole cell: near runs
            // first let the depth test skip what they hide.
            item.distance = glm::length(m.centre - view.cameraPosition);
            item.farthest = 0;
        } else if (gap > 0) {
            item.indexCount += gap;
            item.farthest = std::max(item.farthest, gapFarthest);
            item.firstVertex = std::min(item.firstVertex, gapLo);
            item.lastVertex = std::max(item.lastVertex, gapHi);
            gap = 0;
        }
        item.indexCount += m.indexCount;
        item.firstVertex = std::min(item.firstVertex, m.firstVertex);
        item.lastVertex = std::max(item.lastVertex, m.lastVertex);
        item.farthest = std::max(item.farthest, reach(m));
    }
    flush();
}

void StaticBatches::collect(const FrameView& view, SceneLists& out) {
    if (!view.hasCamera) return;
    for (Cell& c : cells_) {
        const float d = distanceToBox(view.cameraPosition, c.lo, c.hi);
        if (!c.picked || glm::length(view.cameraPosition - c.eye) > lodMargin(d)) c.eye = view.cameraPosition;
        c.picked = true;
    }
    for (const Group& g : groups_) {
        if (g.layer < 0 || g.layer >= 32 || !(view.cullingMask >> g.layer & 1u) || g.subs.empty()) continue;
        const Vec3& eye = cells_[g.lodCell].eye;
        DrawItem item;
        item.mesh = &g.mesh;
        item.model = Mat4(1);
        item.castShadows = g.castShadows;
        item.mirrored = false;
        item.distance = glm::length(g.mesh.centre - view.cameraPosition);
        item.farthest = item.distance + g.mesh.radius;
        bool alike = true;
        for (const Sub& s : g.subs) alike = alike && drawsAlike(*s.material, *g.subs.front().material);
        if (item.castShadows)
            for (const Sub& s : g.subs) {
                DrawItem caster = item;
                caster.material = s.material;
                if (g.ranged) {  // the versions this distance draws, as the view does
                    caster.indexCount = 0;
                    for (size_t i = alike ? 0 : s.first; i < (alike ? g.members.size() : s.end); ++i) {
                        const Member& m = g.members[i];
                        if (!m.drawnFrom(eye)) {
                            if (caster.indexCount > 0) out.casters.push_back(caster);
                            caster.indexCount = 0;
                            continue;
                        }
                        if (caster.indexCount == 0) {
                            caster.firstIndex = m.firstIndex;
                            caster.firstVertex = m.firstVertex;
                            caster.lastVertex = m.lastVertex;
                        }
                        caster.indexCount += m.indexCount;
                        caster.firstVertex = std::min(caster.firstVertex, m.firstVertex);
                        caster.lastVertex = std::max(caster.lastVertex, m.lastVertex);
                    }
                    if (caster.indexCount > 0) out.casters.push_back(caster);
                    if (alike) break;
                    continue;
                }
                caster.firstIndex = g.members[s.first].firstIndex;
                caster.indexCount = 0;
                caster.firstVertex = g.members[s.first].firstVertex;
                caster.lastVertex = g.members[s.end - 1].lastVertex;
                for (size_t i = s.first; i < s.end; ++i) caster.indexCount += g.members[i].indexCount;
                if (alike) {  // the whole group at once
                    caster.indexCount = -1;
                    caster.firstIndex = 0;
                    out.casters.push_back(caster);
                    break;
                }
                out.casters.push_back(caster);
            }
        if (!view.sphereVisible(g.mesh.centre, g.mesh.radius)) continue;
        if (g.cells && g.cell >= 0 && view.cameraPosition.y <= g.cells->maxEyeHeight &&
            !g.cells->sees(g.cells->cellAt(view.cameraPosition), g.cell))
            continue;
        if (alike) {
            collectRuns(g, 0, g.members.size(), g.subs.front().material, view, eye, item, out);
        } else {
            for (const Sub& s : g.subs) collectRuns(g, s.first, s.end, s.material, view, eye, item, out);
        }
    }
}

}  // namespace sk::gfx
