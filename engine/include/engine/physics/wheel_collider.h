// Wheel colliders: ray-cast suspension under a rigid body. The wheel is a ray
// from its centre down its object's -Y, `suspensionDistance + radius` long.
// After every world step the wheel casts it from the body's new pose (ignoring
// its own body, trigger volumes and layer 2), and during the next step it
// pushes its body up at the contact with
//
//     force = sprungMass * g + spring * (compression - targetPosition * travel)
//             + damper * compressionSpeed,   never negative,
//
// along the contact normal (what the ground gives the wheel, and the wheel its
// body; the spring acts along the wheel's up and the linkage takes the rest),
// and the ground body (if it moves) down. So a wheel at rest under its sprung
// mass sits at its target position, and a body pitched on its springs gets no
// push across the ground from them. The wheel adds no
// tyre friction, drive or brake of its own: the friction curves, motor and
// brake torque and sub-stepping settings are stored for the vehicle, which
// computes its tyre forces itself from the contact that getGroundHit returns.
//
// Sprung masses, unless set, are derived per body from its wheels: they sum to
// the body's mass and centre on its centre of mass in the body's horizontal
// plane; with more than three wheels the smallest such set in the
// least-squares sense. A wheel without a rigid body above it casts its ray and
// reports contacts but pushes nothing.
#pragma once

#include "engine/physics/collider.h"

namespace sk {

class RigidBody;

struct JointSpring {
    float spring = 35000.0f;       // N/m
    float damper = 4500.0f;        // N·s/m
    float targetPosition = 0.5f;   // 0 fully extended .. 1 fully compressed

    static void describe(StructBuilder<JointSpring>& b) {
        b.field("spring", &JointSpring::spring, FieldRange::atLeast(0));
        b.field("damper", &JointSpring::damper, FieldRange::atLeast(0));
        b.field("targetPosition", &JointSpring::targetPosition);
    }
};

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    static void describe(StructBuilder<WheelFrictionCurve>& b) {
        b.field("extremumSlip", &WheelFrictionCurve::extremumSlip, FieldRange::atLeast(0));
        b.field("extremumValue", &WheelFrictionCurve::extremumValue);
        b.field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip, FieldRange::atLeast(0));
        b.field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
        b.field("stiffness", &WheelFrictionCurve::stiffness, FieldRange::atLeast(0));
    }
};

// The wheel's ground contact, from its last cast.
struct WheelHit {
    Vec3 point{0};           // where the ray met the ground
    Vec3 normal{0};          // ground normal there
    Vec3 forwardDir{0};      // the steered wheel heading, in the ground plane
    Vec3 sidewaysDir{0};     // normal x forwardDir: to the wheel's right
    float force = 0;         // suspension force pushing the body, N
    float forwardSlip = 0;   // always 0: the wheel computes no tyre slip
    float sidewaysSlip = 0;
    Ref<Collider> collider;  // what it stands on (never its own body)
};

class WheelCollider final : public Component {
    SK_TYPE(WheelCollider, Component)
public:
    WheelCollider() = default;
    WheelCollider(const WheelCollider&) = default;
    ~WheelCollider() override;

    static void describe(TypeBuilder<WheelCollider>& t) {
        t.field("radius", &WheelCollider::radius_, FieldRange::above(0, 100));
        t.field("suspensionDistance", &WheelCollider::suspensionDistance_, FieldRange::atLeast(0, 100));
        t.field("center", &WheelCollider::center_);
        t.field("suspensionSpring", &WheelCollider::spring_);
        t.field("mass", &WheelCollider::mass_, FieldRange::above(0, 1e5));
        t.field("sprungMass", &WheelCollider::sprungMassSet_, FieldRange::atLeast(-1, 1e7));
        t.field("forwardFriction", &WheelCollider::forwardFriction_);
        t.field("sidewaysFriction", &WheelCollider::sidewaysFriction_);
        t.field("motorTorque", &WheelCollider::motorTorque_);
        t.field("brakeTorque", &WheelCollider::brakeTorque_, FieldRange::atLeast(0));
        t.field("steerAngle", &WheelCollider::steerAngle_);
    }

    void onEnable() override;
    void onDisable() override;

    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    float suspensionDistance() const { return suspensionDistance_; }  // the travel
    void setSuspensionDistance(float d) { suspensionDistance_ = d; }
    Vec3 center() const { return center_; }  // in the object's local frame
    void setCenter(const Vec3& c) { center_ = c; }
    const JointSpring& suspensionSpring() const { return spring_; }
    void setSuspensionSpring(const JointSpring& s) { spring_ = s; }
    float mass() const { return mass_; }
    void setMass(float m) { mass_ = m; }
    // The set value, or the derived share of the body's mass.
    float sprungMass() const;
    void setSprungMass(float kg);  // negative: derive it again
    bool hasSprungMassSet() const { return sprungMassSet_ >= 0; }
    const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
    void setForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
    const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
    void setSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }
    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float t) { motorTorque_ = t; }
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float t) { brakeTorque_ = t; }
    // Degrees about the wheel's up; positive turns the heading to the right.
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees) { steerAngle_ = degrees; }
    void configureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepThreshold_; }
    int substepsBelowThreshold() const { return substepsBelow_; }
    int substepsAboveThreshold() const { return substepsAbove_; }

    // The contact of the last cast; false (and `hit` untouched) in the air.
    bool getGroundHit(WheelHit& hit) const;
    bool isGrounded() const;
    // The last cast as a ray: its origin, direction and length, so that a ray
    // cast again with the same values and the default layers gives this hit.
    Vec3 lastRayOrigin() const;
    Vec3 lastRayDirection() const;
    float lastRayLength() const;
    // The wheel object's world pose and lossy scale where the wheel last
    // placed its ray from its body's simulated pose; false when there is none
    // or the body or the wheel has been moved (or shown elsewhere) since.
    bool placedFrame(Vec3& position, Quat& rotation, Vec3& scale) const;
    // The body the wheel pushes, or null.
    RigidBody* attachedRigidbody() const;

    phys::WheelState* state() const { return state_.p; }

private:
    friend class phys::WorldImpl;
    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    Vec3 center_{0};
    JointSpring spring_;
    float mass_ = 20.0f;
    float sprungMassSet_ = -1.0f;  // negative: derived
    WheelFrictionCurve forwardFriction_;
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;
    float substepThreshold_ = 5.0f;
    int substepsBelow_ = 5;
    int substepsAbove_ = 5;
    phys::StatePtr<phys::WheelState> state_;
};

}  // namespace sk
