// World poses of objects read through their parent chains, each level kept
// from the last read and worked out again only from the highest level that
// was written (or replaced) since. The arithmetic per level is that of the
// transform's own reads, so a kept level gives the very same floats: the
// visible wheels hang several levels under the bus, above and below it all
// standing still, and only the bus's level moves from frame to frame.
#pragma once

#include <array>
#include <cstdint>

#include "engine/scene_object.h"

namespace vehicle::detail {

class PoseChain {
public:
    struct Pose {
        sk::Quat rotation{1, 0, 0, 0};  // as Transform::rotation()
        // With Reads::Placement: as worldPosition() (vehicle_math.h) and
        // Transform::lossyScale().
        sk::Vec3 position{0};
        sk::Vec3 scale{1};
        // With Reads::FromWorld: world points into the object's space, as
        // Transform::inverseTransformPoint (a zero scale reads as 0):
        // x -> fromWorld * x + fromWorldOffset.
        glm::mat3 fromWorld{1.0f};
        sk::Vec3 fromWorldOffset{0};
    };
    // What is worked out besides the rotation.
    enum class Reads : uint8_t { Placement, FromWorld };
    static constexpr int kMaxDepth = 16;

    explicit PoseChain(Reads reads) : reads_(reads) {}

    // The pose of `o`; null if its chain is deeper than kMaxDepth (the caller
    // reads the transform instead).
    const Pose* of(const sk::SceneObject& o);
    void clear() { count_ = 0; }

private:
    struct Level {
        // Who stood here and how far it had been written: a different object,
        // or the same one moved, makes this level and those below it stale.
        const sk::SceneObject* object = nullptr;
        uint32_t version = 0;
        // The level's own step from its parent's space into its own.
        glm::mat3 stepLinear{1.0f};
        sk::Vec3 stepOffset{0};
        Pose pose;
    };
    std::array<Level, kMaxDepth> levels_;
    int count_ = 0;
    Reads reads_;
    // SceneObject::freedCount() when the levels were read: while it holds, an
    // equal pointer is the same object.
    uint32_t freed_ = 0;
};

}  // namespace vehicle::detail
