/*
 * Moves or turns cameras after the frame's other updates, so they follow where the target is now.
 * Cameracontroller only changes position and smoothcamera only changes rotation.
 */
#include "missions/follow_cameras.h"

#include <cmath>

namespace missions {

sk::Quat fromToRotation(const sk::Vec3& from, const sk::Vec3& to) {
    const float d = glm::dot(from, to);
    if (sk::magnitude(to) == 0) return sk::identityQuat();
    // For opposite vectors both 1 + d and the cross product vanish, leaving nothing to normalize
    // below.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis square to `from`.
        sk::Vec3 axis = glm::cross(sk::Vec3(1, 0, 0), from);
        // The X axis gives no cross product when `from` lies along it, so Y steps in.
        if (sk::magnitude(axis) < 1e-6f) axis = glm::cross(sk::Vec3(0, 1, 0), from);
        return sk::angleAxis(180, glm::normalize(axis));
    }
    // The scalar 1 + cos and the vector sin * axis normalize to the half-angle quaternion. From
    // (0,0,-1) to (1,0,0), d is 0 and c is (0,-1,0), a quarter turn about -Y.
    const sk::Vec3 c = glm::cross(from, to);
    return glm::normalize(sk::Quat(1 + d, c.x, c.y, c.z));
}

}  // namespace missions

void Cameracontroller::describe(sk::TypeBuilder<Cameracontroller>& t) {
    t.field("player", &Cameracontroller::player).field("offset", &Cameracontroller::offset);
}

// Overwrites any offset set in the scene.
void Cameracontroller::onFirstFrame() { offset = transform().position() - player->transform().position(); }

void Cameracontroller::afterFrame() { transform().setPosition(player->transform().position() + offset); }

void smoothcamera::describe(sk::TypeBuilder<smoothcamera>& t) {
    t.field("target", &smoothcamera::target).field("damping", &smoothcamera::damping).field("smooth", &smoothcamera::smooth);
}

void smoothcamera::afterFrame() {
    if (!target) return;
    const sk::Vec3 own = transform().position();
    const sk::Vec3 to = target->transform().position() - own;
    if (smooth) {
        if (sk::magnitude(to) <= 0.00001f) return;
        const sk::Quat wanted = sk::lookRotation(to);
        // With damping 6 and a frame of 1/60 s the weight is 0.1: a tenth of the remaining turn
        // per frame.
        transform().setRotation(sk::slerp(transform().rotation(), wanted, deltaTime() * damping));
    } else {
        const sk::Vec3 dir = sk::magnitude(to) > 0.00001f ? glm::normalize(to) : sk::Vec3(0);
        // Computed from the fixed -Z axis, not from the current rotation, so nothing accumulates.
        // A target at the camera's own position gives a zero dir and thus the identity.
        transform().setRotation(missions::fromToRotation(sk::Vec3(0, 0, -1), dir));
    }
}
