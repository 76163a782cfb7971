// The merged draws of the scene's static parts (StaticGeometry): every mesh
// renderer under one (primitives, inline triangles and model meshes alike),
// baked into world space and grouped by cell, layer, shadow casting and the
// way its material draws, into one mesh each, made when the set of static
// parts changes (a scene load). Model files each bring their own materials,
// most of them plain white (the colour is in the vertices): materials that
// draw alike share a group, their objects kept together in the group's
// indices, and while they still draw alike the group is one draw; once a
// script makes one differ, each draws its own range with its own material,
// so shared-material edits keep showing. Objects under an Animator that is
// on at the load move, and are left to the per-object draw. Every frame a
// cell is culled by the view as a whole, then by the objects it holds: the
// objects in view are drawn in runs of neighbouring indices. A software
// rasteriser shades every vertex it is given, so what is out of view is not
// given to it. A static part with VisibilityCells is grouped by that grid's
// cells, and a cell the camera's cell cannot see is left out whole (the
// shadow casters keep it: its shadow may fall where the camera looks).
// Parts with a distance range (a model's near and far versions) are merged
// with the rest of their cell, near versions first, then what is drawn at
// every distance, then far versions, so that what one view draws stays in few
// runs. Each part is picked by the distance from its object's origin, as a
// single object is, but to where the camera was when its cell last picked:
// a cell picks again once the camera has moved a margin (which grows with the
// distance to the cell's bounds) from there, so a part at its switch
// distance does not flicker between its versions. And each part's
// triangles are split by the axis they face (walls, windows, roads: most of
// a city), so that the ones facing away from the camera, which the
// rasteriser would only set up to throw away, are mostly not given to it.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"
#include "engine/visual/static_geometry.h"
#include "engine/visual/visibility_cells.h"
#include "frame_view.h"
#include "meshes.h"

namespace sk::gfx {

inline constexpr int kAnyFacing = 6, kFacings = 7;
inline constexpr Vec3 kFacingAxes[kAnyFacing] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

struct SceneLists;
struct DrawItem;

class StaticBatches {
public:
    StaticBatches() = default;
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Whether a renderer under a static part is drawn by a merged draw (the
    // scene walk then skips it).
    static bool mergeable(const MeshRenderer& r) { return r.isDrawn() && (r.mesh.empty() || r.meshData() != nullptr); }
    bool merged(const MeshRenderer* r) const { return members_.count(r) != 0; }

    // Forgets the merge of a scene that is gone, before the new one is walked.
    void beginFrame(uint64_t loadCount) {
        if (loadCount != loadCount_) release();
    }
    // Merges again if the static parts are not the ones merged last.
    void update(const std::vector<StaticGeometry*>& roots, uint64_t loadCount, MeshCache& meshes, const Material* fallback);
    // Puts the cells the camera sees into the frame's lists (all of them
    // into the shadow casters).
    void collect(const FrameView& view, SceneLists& out);
    size_t groupCount() const { return groups_.size(); }
    // How far the camera moves before a cell `distance` metres away picks its versions again.
    static float lodMargin(float distance) { return 1.0f + 0.05f * distance; }

private:
    struct Member {
        GLsizei firstIndex, indexCount;
        GLuint firstVertex, lastVertex;
        Vec3 centre;
        float radius;
        Vec2 lodRange;
        Vec3 origin;  // its object's, which its other versions share
        int facing;   // the axis its triangles face (kFacingAxes), or kAnyFacing
        float plane;  // the least of its corners' offsets along that axis
        bool drawnFrom(const Vec3& eye) const {
            if (lodRange == Vec2(0)) return true;
            const float d = glm::length(origin - eye);
            return d >= lodRange.x && (lodRange.y <= 0 || d < lodRange.y);
        }
        // Some of its triangles may face the eye: it is not behind all their planes.
        bool facesTowards(const Vec3& eye) const {
            return facing == kAnyFacing || glm::dot(kFacingAxes[facing], eye) >= plane - 1e-3f;
        }
    };
    // A cell of the merge: its bounds and where the camera was when it picked versions.
    struct Cell {
        Vec3 lo{1e30f}, hi{-1e30f};
        Vec3 eye{0};
        bool picked = false;
    };
    // The members drawn with one material: members [first, end).
    struct Sub {
        const Material* material;
        size_t first, end;
    };
    struct Group {
        GpuMesh mesh;
        std::vector<Member> members;
        std::vector<Sub> subs;
        int layer = 0;
        bool castShadows = true;
        const VisibilityCells* cells = nullptr;  // the grid the group is a cell of, if any
        int cell = -1;                           // its cell there; -1 outside the grid
        size_t lodCell = 0;                      // its entry in cells_
        bool ranged = false;                     // holds members with a distance range
    };
    // Puts the runs of members [first, end) in view (their versions picked from `eye`) into `list`, drawn with
    // `material`.
    static void collectRuns(const Group& g, size_t first, size_t end, const Material* material, const FrameView& view,
                            const Vec3& eye, const DrawItem& item, SceneLists& out);
    void rebuild(MeshCache& meshes, const Material* fallback);
    void release();

    // The visibility grid of a static part, if it has one switched on.
    static const VisibilityCells* gridOf(const StaticGeometry& root);

    std::vector<const StaticGeometry*> roots_;
    std::vector<const VisibilityCells*> grids_;  // per root, as merged
    uint64_t loadCount_ = ~0ull;
    std::vector<Group> groups_;
    std::vector<Cell> cells_;
    std::unordered_set<const MeshRenderer*> members_;
};

}  // namespace sk::gfx
