// Tyre forces: how throttle and brake become a demanded force per wheel, how
// much of it the tyre can pass to the road at its grip, the forces applied at
// the contact, and the wheel's spin that results.
#include <algorithm>
#include <cmath>
#include <limits>

#include "vehicle/dynamics/vehicle_controller.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace vehicle::detail;

namespace {
// Shear stiffness of a resting contact, as the share of its load's mass moved
// back per step squared: a quarter, well inside what one step can carry.
constexpr float kRestStiffness = 0.25f;
}  // namespace

void VehicleController::ComputeBrakeValues(WheelData& wd, BrakeMode mode, float maxSlip, float maxRatio,
                                           float& brakeSlip, float& brakeRatio) {
    if (mode == BrakeMode::Slip) {
        brakeSlip = maxSlip;
        brakeRatio = 1.0f;
    } else {
        brakeSlip = std::fabs(wd.localVelocity.y);
        brakeRatio = maxRatio;
    }
}

float VehicleController::ComputeDriveForce(float demandedForce, float maxForce, bool grounded) {
    (void)grounded;
    const float top = m_speed < 0.0f ? maxSpeedReverse : maxSpeedForward;
    const float a = std::fabs(m_speed);
    const bool opposing = (demandedForce > 0.0f && m_speed < 0.0f) || (demandedForce < 0.0f && m_speed > 0.0f);
    if (a < top) {
        const float limit =
            opposing ? maxForce : maxForce * CommonTools::BiasedLerp(1.0f - a / top, forceCurveShape, m_forceBiasCtx);
        return clampf(demandedForce, -limit, limit);
    }
    // At or over the top speed the motor holds against the motion, harder the
    // further over, up to the full force at twice the top speed. A top speed of
    // 0 counts any motion as far over it.
    const float under = top != 0.0f ? 1.0f - a / top : (a > 0.0f ? -1.0f : 0.0f);
    const float counter = signf(m_speed) * std::max(under, -1.0f) * maxForce;
    return opposing ? clampf(counter + demandedForce, -maxForce, maxForce) : counter;
}

void VehicleController::ComputeTireForces(WheelData& wd) {
    const float r = frameOf(wd).collider->radius();
    const sk::Vec2 lv = wd.localVelocity;

    const float throttle = wd.wheel.drive ? throttleInput : 0.0f;
    const float s = signf(throttle);
    float driveSlip = signf(lv.y) == s ? maxDriveSlip : maxDriveSlip - s * lv.y;

    float b = 0.0f, brakeSlip = 0.0f, brakeRatio = 0.0f;
    if (wd.wheel.brake && wd.wheel.handbrake) {
        b = std::max(brakeInput, handbrakeInput);
        if (handbrakeInput >= brakeInput)
            ComputeBrakeValues(wd, handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio, brakeSlip, brakeRatio);
        else
            ComputeBrakeValues(wd, brakeMode, maxBrakeSlip, maxBrakeRatio, brakeSlip, brakeRatio);
    } else if (wd.wheel.brake) {
        b = brakeInput;
        ComputeBrakeValues(wd, brakeMode, maxBrakeSlip, maxBrakeRatio, brakeSlip, brakeRatio);
    } else if (wd.wheel.handbrake) {
        b = handbrakeInput;
        ComputeBrakeValues(wd, handbrakeMode, maxHandbrakeSlip, maxHandbrakeRatio, brakeSlip, brakeRatio);
    }

    float force;
    if (std::fabs(throttle) < b) {
        wd.isBraking = true;
        wd.finalInput = b - std::fabs(throttle);
        force = wd.finalInput * maxBrakeForce;
    } else {
        wd.isBraking = false;
        wd.finalInput = s * (std::fabs(throttle) - b);
        force = ComputeDriveForce(wd.finalInput * maxDriveForce, maxDriveForce, wd.grounded);
    }

    if (!wd.grounded) {
        wd.tireSlip = sk::Vec2(0);
        wd.tireForce = sk::Vec2(0);
        wd.dragForce = sk::Vec2(0);
        wd.restShear = sk::Vec2(0);
    } else {
        if (tcEnabled) driveSlip += (0.1f - driveSlip) * clamp01f(tcRatio);
        if (absEnabled && brakeInput > handbrakeInput) {
            const float a = clamp01f(absRatio);
            brakeSlip += (0.1f - brakeSlip) * a;
            brakeRatio += (0.1f * brakeRatio - brakeRatio) * a;
        }

        wd.tireSlip.x = lv.x;
        wd.tireSlip.y = lv.y - wd.angularVelocity * r;

        float grip, groundDrag;
        if (wd.groundMaterial) {
            grip = wd.groundMaterial->grip;
            groundDrag = wd.groundMaterial->drag;
        } else {
            grip = defaultGroundGrip;
            groundDrag = defaultGroundDrag;
        }
        const float gripForce = grip * tireFriction * wd.downforce;

        // A braked wheel at rest sticks to the road: its contact patch shears
        // like a stiff spring and pulls the wheel back to where it stopped.
        // The holding force alone answers only this wheel's own share of a
        // slope's pull; with wheels that roll free (the handbrake holds one or
        // two axles) the rest of the pull would be met by the damping alone,
        // which gives way at a steady crawl.
        sk::Vec2 hold = wd.localRigForce;
        float stick = 0.0f;  // N per metre of shear
        const bool atRest = wd.isBraking && wd.finalInput > 0.01f && glm::length(lv) < sleepVelocity &&
                            gameTime() - m_lastStrongImpactTime > 0.2f;
        if (atRest) {
            const float dt = deltaTime();
            const float g = -gravityY();
            const float share = g > 0.0f ? wd.downforce / g : 0.0f;
            stick = dt > 0.0f ? kRestStiffness * share / (dt * dt) : 0.0f;
            wd.restShear += lv * dt;
            hold -= stick * wd.restShear;
        } else {
            wd.restShear = sk::Vec2(0);
        }

        // Sideways demand over grip. With no grip (an unloaded wheel) any demand
        // is beyond it, and the slip limits below take over.
        const float demand = std::fabs(force * wd.tireSlip.x);
        const float overGrip = gripForce != 0.0f ? demand / gripForce
                                                 : (demand > 0.0f ? std::numeric_limits<float>::max() : 0.0f);
        float minSlip;
        if (wd.isBraking) {
            minSlip = clampf(overGrip, 0.0f, std::max(std::fabs(brakeRatio * lv.y), brakeSlip));
        } else {
            minSlip = std::min(overGrip, driveSlip);
            if (minSlip < 0.1f && force != 0.0f) minSlip = 0.1f;
        }
        if (std::fabs(wd.tireSlip.y) < minSlip) wd.tireSlip.y = signf(wd.tireSlip.y) * minSlip;

        // The slip's direction shares the grip out between the two axes. A tyre
        // that does not slide at all has no slip direction: its contact sticks,
        // and friction acts along whatever force holds it there. (Without that,
        // a parked wheel whose slip falls to nothing would let go of the road
        // for a step, and a braked bus would creep down every hill.) A braked
        // wheel at rest counts as not sliding, whatever noise its slip holds.
        const float slipLen = glm::length(wd.tireSlip);
        const float holdLen = glm::length(hold);
        const sk::Vec2 n = slipLen > 0.00001f && !atRest ? wd.tireSlip / slipLen
                           : holdLen > 0.0f              ? hold / holdLen
                                                         : sk::Vec2(0);
        const float sideMax = std::fabs(n.x) * gripForce;
        const float forwardMax = std::fabs(n.y) * gripForce;
        wd.tireForce.x = clampf(hold.x, -sideMax, sideMax);
        float forwardHoldMax = forwardMax;
        if (wd.isBraking) {
            forwardHoldMax = std::min(forwardMax, force);
            wd.tireForce.y = clampf(hold.y, -forwardHoldMax, forwardHoldMax);
        } else {
            wd.tireForce.y = clampf(force, -forwardMax, forwardMax);
        }
        // Pulled harder than it can hold, the patch slides: its rest point goes along.
        if (stick > 0.0f) {
            wd.restShear.x = clampf(wd.restShear.x, -sideMax / stick, sideMax / stick);
            wd.restShear.y = clampf(wd.restShear.y, -forwardHoldMax / stick, forwardHoldMax / stick);
        }
        wd.dragForce = lv * (-0.001f * groundDrag * gripForce * glm::length(lv));
    }

    // What the tyre could not pass to the road spins the wheel up (or locks it).
    const float k = wd.isBraking ? brakeForceToMaxSlip : driveForceToMaxSlip;
    const float excess = std::fabs(force) - std::fabs(wd.tireForce.y);
    const float e = k > 0.0f ? clamp01f(excess / k) : (excess > 0.0f ? 1.0f : 0.0f);
    const float spinSlip = wd.isBraking ? -clampf(brakeRatio * e * lv.y, -brakeSlip, brakeSlip) : signf(force) * driveSlip * e;
    wd.angularVelocity = r > 0.0f ? (lv.y + spinSlip) / r : 0.0f;
}

void VehicleController::ApplyTireForces(WheelData& wd) {
    if (!wd.grounded) return;
    const WheelFrame& f = frameOf(wd);
    if (!disallowRuntimeChanges) wd.forceDistance = GetWheelForceDistance(*f.collider);

    sk::Vec3 sidePoint = wd.hit.point + f.up * (antiRoll * wd.forceDistance);
    // Steering against the slide moves the side force forward.
    if (wd.wheel.steer && wd.steerAngle != 0.0f && signf(wd.steerAngle) != signf(wd.tireSlip.x))
        sidePoint += wd.hit.forwardDir * steeringOverdrive;

    const sk::Vec3 forwardForce = wd.hit.forwardDir * (wd.tireForce.y + wd.dragForce.y);
    const sk::Vec3 sideForce = wd.hit.sidewaysDir * (wd.tireForce.x + wd.dragForce.x);
    addBusForce(forwardForce, wd.hit.point);
    addBusForce(sideForce, sidePoint);

    sk::RigidBody* gb = nullptr;
    if (f.groundKnown) {
        gb = f.groundBody;
    } else if (sk::Collider* ground = wd.hit.collider.get()) {
        gb = ground->attachedRigidbody();
    }
    if (gb && !gb->isKinematic()) {
        gb->addForceAtPosition(-forwardForce, wd.hit.point);
        gb->addForceAtPosition(-sideForce, sidePoint);
    }
}
