/*
 * Works out the world pose of a scene object by combining the local transforms from the root down
 * to it, and keeps the chain of the last call so that unchanged upper levels are reused. Depending
 * on reads_, a pose carries position and scale or the world-to-local map, with the rotation in
 * both cases. The returned pointer leads into the stored levels, so a later call may overwrite it.
 */
#include "vehicle/dynamics/pose_chain.h"

#include <glm/gtc/quaternion.hpp>

namespace vehicle::detail {

const PoseChain::Pose* PoseChain::of(const sk::SceneObject& o) {
    const sk::SceneObject* up[kMaxDepth];
    int depth = 0;
    for (const sk::SceneObject* x = &o; x; x = x->parent()) {
        // A chain deeper than kMaxDepth gives null before any stored level is touched.
        if (depth == kMaxDepth) return nullptr;
        up[depth++] = x;
    }
    // Root first: levels [0, same) are as they were read last; below them a
    // level that still holds the same, unwritten object keeps its own step.
    if (freed_ != sk::SceneObject::freedCount()) {
        // After an object is freed its address can be reused, so a matching pointer no longer
        // proves it is the same object.
        freed_ = sk::SceneObject::freedCount();
        count_ = 0;
    }
    auto unchanged = [&](int i) {
        const sk::SceneObject* x = up[depth - 1 - i];
        const Level& l = levels_[static_cast<size_t>(i)];
        return i < count_ && l.object == x && l.version == x->transform().version();
    };
    int same = 0;
    while (same < depth && unchanged(same)) ++same;
    for (int i = same; i < depth; ++i) {
        const sk::SceneObject* x = up[depth - 1 - i];
        const sk::Transform& t = x->transform();
        Level& l = levels_[static_cast<size_t>(i)];
        const bool placement = reads_ == Reads::Placement;
        // Below the first changed level an unchanged object keeps its step, but its pose is still
        // redone because its parent's pose may differ.
        if (!placement && (i == same || !unchanged(i))) {
            const sk::Vec3 s = t.localScale();
            const sk::Vec3 inv(s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0, s.z != 0 ? 1 / s.z : 0);
            glm::mat3 m = glm::mat3_cast(glm::conjugate(t.localRotation()));
            for (int c = 0; c < 3; ++c) m[c] *= inv;  // rows scaled: diag(inv) * R^-1
            l.stepLinear = m;
            l.stepOffset = -(m * t.localPosition());
        }
        l.object = x;
        l.version = t.version();
        Pose& p = l.pose;
        if (i == 0) {
            p.rotation = t.localRotation();
            if (placement) {
                p.position = t.localPosition();
                p.scale = t.localScale();
            } else {
                p.fromWorld = l.stepLinear;
                p.fromWorldOffset = l.stepOffset;
            }
        } else {
            const Pose& pp = levels_[static_cast<size_t>(i - 1)].pose;
            p.rotation = glm::normalize(pp.rotation * t.localRotation());
            if (placement) {
                p.position = pp.position + pp.rotation * (pp.scale * t.localPosition());
                p.scale = pp.scale * t.localScale();
            } else {
                p.fromWorld = l.stepLinear * pp.fromWorld;
                p.fromWorldOffset = l.stepLinear * pp.fromWorldOffset + l.stepOffset;
            }
        }
    }
    count_ = depth;
    return &levels_[static_cast<size_t>(depth - 1)].pose;
}

}  // namespace vehicle::detail
