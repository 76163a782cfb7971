// What a collision hook receives. Everything in it is valid only while the hook
// runs: copy what you want to keep (a handle to the other collider, the speed).
#pragma once

#include "engine/math.h"

namespace sk {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0};    // world position, between the two surfaces
    Vec3 normal{0};   // unit, out of the other collider towards this one
    float separation = 0;  // negative while the two overlap
};

// One collider pair, as one side sees it.
struct Collision {
    Collider* collider = nullptr;      // the other side's collider
    RigidBody* rigidbody = nullptr;    // the other side's body; null if it has none
    Collider* thisCollider = nullptr;  // this side's collider (may be on a child of the body)
    // This side's velocity minus the other side's at the contact, from the
    // velocities before the step: negative along the normal while approaching.
    Vec3 relativeVelocity{0};
    const ContactPoint* contacts = nullptr;
    int contactCount = 0;

    float relativeSpeed() const { return glm::length(relativeVelocity); }
    const ContactPoint& contact(int i) const { return contacts[i]; }
    SceneObject& otherObject() const;  // the other collider's object
};

}  // namespace sk
