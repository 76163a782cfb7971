// The chase smoothing shared by the driving camera's follow view and the
// parking camera: the camera drifts round to head along the bus's direction of
// travel (or its heading), eases to a height above it, and sits a fixed
// distance behind it on the ground plane. The caller aims the camera after.
#pragma once

#include "engine/scene_object.h"

namespace vehicle {

struct ChaseTuning {
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;
    bool followVelocity = true;
    float velocityDamping = 5;
};

// The smoothing's memory: where the target was last frame, its smoothed
// travel velocity on the ground plane, and the heading the camera turns to.
struct ChaseMemory {
    sk::Vec3& lastPos;
    sk::Vec3& velocity;
    float& targetAngle;
};

// Starts the smoothing over from the target's pose: as if it had been driving
// forwards at 2 m/s along its heading.
void resetChase(const sk::Transform& target, ChaseMemory memory);

// One frame of the chase over dt seconds: measures the target's travel, turns
// and raises the camera and places it behind the target. A frame without time
// (the game paused) measures no travel, so the smoothed direction and heading
// stay as they were instead of turning into a division by zero. Returns the
// target's world position as read at the start.
sk::Vec3 chaseFollow(sk::Transform& camera, const sk::Transform& target, ChaseMemory memory,
                     const ChaseTuning& tuning, float dt);

// The target's travel velocity on the ground plane over the last dt seconds;
// zero when dt is zero or the result would not be finite.
sk::Vec3 travelVelocity(const sk::Vec3& from, const sk::Vec3& to, float dt);

}  // namespace vehicle
