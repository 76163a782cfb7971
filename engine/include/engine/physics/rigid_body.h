// Rigid bodies: a mass that moves under gravity, forces and contacts, with the
// colliders of its object and its descendants as its shape (see collider.h).
//
// The simulated pose is written to the object's transform after every world
// step. Writing the transform (a teleport, parking in a bay) moves the body at
// the next step and keeps its velocity. A kinematic body is moved only by the
// game: by its transform (a jump, no velocity) or by movePosition /
// moveRotation (a move over the next step, pushing what it meets). On a body
// that is not kinematic, the move operations jump it to the pose at the next
// step. Sleeping is the world's affair: every read and write behaves the same
// whether the body sleeps or not.
#pragma once

#include "engine/physics/collider.h"

namespace sk {

enum class ForceMode : uint8_t {
    Force,           // newtons, over the next step
    Acceleration,    // m/s², over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

enum class Interpolation : uint8_t { None, Interpolate };
template <>
inline constexpr int enumCount<Interpolation> = 2;

class RigidBody final : public Component {
    SK_TYPE(RigidBody, Component)
public:
    // The masses a scene file may give, in kg: a body lighter than a gram or
    // heavier than a loaded freight train is a typo that the solver cannot take.
    static constexpr double kMinMass = 1e-3;
    static constexpr double kMaxMass = 1e7;
    RigidBody() = default;
    RigidBody(const RigidBody&) = default;
    ~RigidBody() override;

    static void describe(TypeBuilder<RigidBody>& t) {
        t.field("mass", &RigidBody::mass_, FieldRange::atLeast(kMinMass, kMaxMass));
        t.field("drag", &RigidBody::drag_, FieldRange::atLeast(0));
        t.field("angularDrag", &RigidBody::angularDrag_, FieldRange::atLeast(0));
        t.field("useGravity", &RigidBody::useGravity_);
        t.field("isKinematic", &RigidBody::isKinematic_);
        t.field("interpolation", &RigidBody::interpolation_);
        t.field("maxAngularVelocity", &RigidBody::maxAngularVelocity_, FieldRange::atLeast(0));
        t.field("maxDepenetrationVelocity", &RigidBody::maxDepenetrationVelocity_, FieldRange::atLeast(0));
    }

    void onEnable() override;
    void onDisable() override;

    // ---- settings -----------------------------------------------------------
    float mass() const { return mass_; }
    void setMass(float kg);  // at least 1e-4
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool isKinematic() const { return isKinematic_; }
    // Freezing holds the body exactly where it is, at rest; releasing lets it
    // fall and be pushed again, from rest.
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    Interpolation interpolation() const { return interpolation_; }
    void setInterpolation(Interpolation i);
    float maxAngularVelocity() const { return maxAngularVelocity_; }  // rad/s
    void setMaxAngularVelocity(float w);
    float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void setMaxDepenetrationVelocity(float v);

    // Centre of mass in the object's local frame. By default the volume-weighted
    // centre of the body's colliders; setting it keeps it until reset.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // ---- state --------------------------------------------------------------
    // The simulated pose (not the interpolated one the frame hooks see).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);  // ignored while kinematic
    Vec3 angularVelocity() const;     // rad/s, world axes
    void setAngularVelocity(const Vec3& w);
    // Velocity of the body's material at a world point.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    // ---- forces (no effect while kinematic) ----------------------------------
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addRelativeForceAtPosition(const Vec3& localForce, const Vec3& worldPoint,
                                    ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

    // ---- moves --------------------------------------------------------------
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    phys::Body* state() const { return body_.p; }

private:
    friend class phys::WorldImpl;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Interpolation interpolation_ = Interpolation::None;
    float maxAngularVelocity_ = 7.0f;
    float maxDepenetrationVelocity_ = 10.0f;
    bool customCenterOfMass_ = false;
    Vec3 centerOfMass_{0};
    // Before the body enters the world (or while it is out of it).
    Vec3 pendingVelocity_{0};
    Vec3 pendingAngularVelocity_{0};
    phys::StatePtr<phys::Body> body_;
};

}  // namespace sk
