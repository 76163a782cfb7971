#include "vehicle/driving/chase_follow.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

using sk::Vec3;

namespace {

// The y of sk::eulerFromQuat(q), in degrees in [0, 360), worked out alone:
// the same steps without the x and z turns' trigonometry.
float yawOf(const sk::Quat& qin) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float y = std::fabs(sx) < 0.99999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
    float a = std::fmod(y * sk::kRad2Deg, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    if (a > 359.9999f) a = 0;
    return a;
}

}  // namespace

sk::Vec3 travelVelocity(const Vec3& from, const Vec3& to, float dt) {
    // While the game is paused the frame time is 0; a bus moved by a script in
    // that frame would otherwise give an infinite velocity and a NaN heading.
    if (!(dt > 0)) return Vec3(0);
    Vec3 v((to.x - from.x) / dt, 0, (to.z - from.z) / dt);
    if (!std::isfinite(v.x) || !std::isfinite(v.z)) return Vec3(0);
    return v;
}

void resetChase(const sk::Transform& target, ChaseMemory memory) {
    memory.lastPos = target.position();
    memory.velocity = target.forward() * 2.0f;
    memory.targetAngle = target.eulerAngles().y;
}

sk::Vec3 chaseFollow(sk::Transform& camera, const sk::Transform& target, ChaseMemory memory,
                     const ChaseTuning& tuning, float dt) {
    const Vec3 targetPos = target.position();
    const Vec3 travel = travelVelocity(memory.lastPos, targetPos, dt);
    memory.lastPos = targetPos;

    // Slow creeping (and standing) keeps the heading the camera had, so the
    // view does not swing about while the bus waits at a stop.
    if (sk::magnitude(travel) > 1.0f) {
        memory.velocity = sk::lerp(memory.velocity, travel, sk::clamp01(tuning.velocityDamping * dt));
        memory.targetAngle = std::atan2(memory.velocity.x, memory.velocity.z) * sk::kRad2Deg;
    }
    if (!tuning.followVelocity) memory.targetAngle = target.eulerAngles().y;

    const Vec3 camPos = camera.position();
    const float yaw = yawOf(camera.rotation());
    // The short way round: 350 towards 10 is +20, not -340.
    const float turn = sk::deltaAngle(yaw, memory.targetAngle);
    const float newYaw = yaw + turn * sk::clamp01(tuning.rotationDamping * dt);
    const float y = camPos.y + (targetPos.y + tuning.height - camPos.y) * sk::clamp01(tuning.heightDamping * dt);

    // The turn about y alone: sk::quatFromEuler(0, newYaw, 0) without its two
    // turns by nothing.
    const sk::Quat heading = glm::angleAxis(newYaw * sk::kDeg2Rad, Vec3(0, 1, 0));
    Vec3 pos = targetPos - heading * Vec3(0, 0, 1) * tuning.distance;
    pos.y = y;
    camera.setPosition(pos);
    return targetPos;
}

}  // namespace vehicle
