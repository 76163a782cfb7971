// The merged draws of the scene's static parts (StaticGeometry): every mesh
// renderer under one, baked into world space and grouped by cell, material,
// layer and shadow casting into one mesh each, made when the set of static
// parts changes (a scene load). Every frame a cell is culled by the view as a
// whole, then by the objects it holds: the objects in view are drawn in runs
// of neighbouring indices, one draw for a cell seen whole. A software
// rasteriser shades every vertex it is given, so what is out of view is not
// given to it.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"
#include "engine/visual/static_geometry.h"
#include "frame_view.h"
#include "meshes.h"

namespace sk::gfx {

struct SceneLists;

class StaticBatches {
public:
    StaticBatches() = default;
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // Whether a renderer under a static part is drawn by a merged draw (the
    // scene walk then skips it).
    static bool mergeable(const MeshRenderer& r) { return r.isDrawn() && r.mesh.empty(); }
    bool merged(const MeshRenderer* r) const { return members_.count(r) != 0; }

    // Forgets the merge of a scene that is gone, before the new one is walked.
    void beginFrame(uint64_t loadCount) {
        if (loadCount != loadCount_) release();
    }
    // Merges again if the static parts are not the ones merged last.
    void update(const std::vector<StaticGeometry*>& roots, uint64_t loadCount, MeshCache& meshes, const Material* fallback);
    // Puts the cells the camera sees into the frame's lists (all of them
    // into the shadow casters).
    void collect(const FrameView& view, SceneLists& out) const;
    size_t groupCount() const { return groups_.size(); }

private:
    struct Member {
        GLsizei firstIndex, indexCount;
        GLuint firstVertex, lastVertex;
        Vec3 centre;
        float radius;
    };
    struct Group {
        GpuMesh mesh;
        std::vector<Member> members;
        const Material* material = nullptr;
        int layer = 0;
        bool castShadows = true;
    };
    void rebuild(MeshCache& meshes, const Material* fallback);
    void release();

    std::vector<const StaticGeometry*> roots_;
    uint64_t loadCount_ = ~0ull;
    std::vector<Group> groups_;
    std::unordered_set<const MeshRenderer*> members_;
};

}  // namespace sk::gfx
