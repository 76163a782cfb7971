// Per-wheel contact work: the suspension contact, the contact frame and the
// force that would hold the wheel still, the ground surface, steering, the
// wheel's rest state and the visible wheel.
//
// Rays: the wheel collider casts its ground ray after every world step from
// the pose this step starts from, with the filtering our own rays use (default
// layers, never the vehicle's own body). When the contact-correction ray or
// the visible-wheel ray would start at the same point along the same
// direction with the same length, its hit is the wheel's own and is taken
// from there instead of being cast a second time.
#include <cmath>

#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/vehicle_controller.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace vehicle::detail;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Does the wheel's last cast answer a ray from `origin` along `dir` over `length`?
bool sameRayAsWheel(const sk::WheelCollider& wc, const sk::Vec3& origin, const sk::Vec3& dir, float length) {
    const sk::Vec3 d = wc.lastRayOrigin() - origin;
    return wc.lastRayLength() > 0.0f && glm::dot(d, d) <= 1e-12f && glm::dot(wc.lastRayDirection(), dir) >= 0.9999999f &&
           std::fabs(wc.lastRayLength() - length) <= 1e-6f;
}

}  // namespace

bool VehicleController::castRay(const sk::Vec3& origin, const sk::Vec3& dir, float length, sk::RaycastHit& hit) {
    ++m_raycastCount;
    return m_world->raycast(origin, dir, length, hit, sk::kDefaultRaycastLayers, m_rigidbody.get());
}

void VehicleController::UpdateSuspension(WheelData& wd) {
    sk::WheelCollider& wc = wd.collider.deref();
    const sk::Transform& t = wd.transform.deref().transform();
    // In the air the contact record is blank, as the wheel reports it.
    wd.hit = sk::WheelHit{};
    wd.grounded = wc.getGroundHit(wd.hit);
    wd.origin = t.transformPoint(wc.center());
    const float r = wc.radius();
    const float d = wc.suspensionDistance();

    if (wd.grounded && !disableWheelHitCorrection) {
        const sk::Vec3 down = -t.up();
        if (!sameRayAsWheel(wc, wd.origin, down, d + r)) {
            sk::RaycastHit rh;
            if (castRay(wd.origin, down, d + r, rh)) {
                wd.hit.point = rh.point;
                wd.hit.normal = rh.normal;
            }
        }
    }

    if (wd.grounded) {
        const float y = t.inverseTransformPoint(wd.hit.point).y;
        // Without travel the wheel is always at its stop.
        wd.suspensionCompression = d > 0.0f ? 1.0f - (-y - r) / d : 1.0f;
        if (wd.hit.force < 0.0f) wd.hit.force = 0.0f;
        wd.downforce = wd.hit.force;
    } else {
        wd.suspensionCompression = 0.0f;
        wd.downforce = 0.0f;
    }
}

void VehicleController::UpdateLocalFrame(WheelData& wd) {
    sk::WheelCollider& wc = wd.collider.deref();
    const sk::Transform& t = wd.transform.deref().transform();
    if (!wd.grounded) {
        const sk::Vec3 up = t.up();
        wd.hit.point = wd.origin - up * (wc.suspensionDistance() + wc.radius());
        wd.hit.normal = up;
        wd.hit.collider.reset();
    }

    sk::RigidBody& rb = m_rigidbody.deref();
    sk::Vec3 v = rb.pointVelocity(wd.hit.point);
    if (sk::Collider* ground = wd.hit.collider.get())
        if (sk::RigidBody* gb = ground->attachedRigidbody()) v -= gb->pointVelocity(wd.hit.point);
    wd.velocity = projectOnPlane(v, wd.hit.normal);
    wd.localVelocity.y = glm::dot(wd.hit.forwardDir, wd.velocity);
    wd.localVelocity.x = glm::dot(wd.hit.sidewaysDir, wd.velocity);

    if (!wd.grounded) {
        wd.localRigForce = sk::Vec2(0);
        return;
    }

    // Holding on a slope: in full up to 0.5 m/s, gone from 1 m/s.
    const float q = clamp01f((glm::dot(wd.velocity, wd.velocity) - 1.0f) / (0.25f - 1.0f));
    sk::Vec2 slope(0);
    if (q > 0.0f) {
        const float c = wd.hit.normal.y;
        const sk::Vec3 g = c > 0.000001f ? projectOnPlane(sk::Vec3(0, wd.hit.force / c, 0), wd.hit.normal)
                                         : sk::Vec3(0, 100000.0f, 0);
        slope = q * sk::Vec2(glm::dot(wd.hit.sidewaysDir, g), glm::dot(wd.hit.forwardDir, g));
    }
    // Without gravity no share of the weight can be read from the force.
    const float gy = -gravityY();
    const float sprung = wc.sprungMass();
    const float share = gy > 0.0f ? wd.hit.force / gy : (wd.hit.force > 0.0f ? sprung : 0.0f);
    const float mass = clampf(share, 0.0f, sprung);
    wd.localRigForce = slope - 0.5f * mass * wd.localVelocity / deltaTime();
}

void VehicleController::UpdateGroundMaterial(WheelData& wd) {
    if (!wd.grounded) return;
    const sk::Collider* ground = wd.hit.collider.get();
    UpdateGroundMaterialCached(ground ? ground->material() : nullptr, wd.lastPhysicMaterial, wd.groundMaterial);
}

void VehicleController::UpdateGroundMaterialCached(const sk::PhysicsMaterial* material, PhysicMaterialKey& cached,
                                                   std::optional<GroundMaterial>& result) {
    const GroundMaterialManager* manager = m_groundMaterialManager.get();
    if (!manager) {
        result.reset();
        return;
    }
    if (cached.matches(material)) return;
    cached.set(material);
    if (const GroundMaterial* g = manager->GetGroundMaterial(material))
        result = *g;
    else
        result.reset();
}

void VehicleController::UpdateWheelSleep(WheelData& wd) {
    const bool slow = glm::length(wd.localVelocity) < sleepVelocity;
    const bool settled = gameTime() - m_lastStrongImpactTime > 0.2f;
    const bool held = (wd.isBraking && wd.finalInput > 0.01f) || (m_usesHandbrake && handbrakeInput > 0.1f);
    wd.collider.deref().setMotorTorque(slow && settled && held ? 0.0f : 0.00001f);
}

// ---- steering ----------------------------------------------------------------------------------

void VehicleController::UpdateSteering(WheelData& wd) {
    if (wd.wheel.steer) {
        const float demand = maxSteerAngle * steerInput;
        if (espEnabled && m_speed > 0.0f) {
            const float den = m_speed * espRatio;
            // 3 / den: unbounded (so 90 degrees) for a zero ratio, negative below.
            const float s = den > 0.0f ? clamp01f(3.0f / den) : (den == 0.0f ? 1.0f : 0.0f);
            const float limit = std::max(std::asin(s) * sk::kRad2Deg, m_speedAngle);
            wd.steerAngle = clampf(demand, -limit, limit);
        } else {
            wd.steerAngle = demand;
        }
    } else {
        wd.steerAngle = 0.0f;
    }
    wd.collider.deref().setSteerAngle(disableSteerAngleCorrection ? wd.steerAngle : FixSteerAngle(wd, wd.steerAngle));
}

float VehicleController::FixSteerAngle(WheelData& wd, float inputSteerAngle) {
    const sk::Transform& t = wd.transform.deref().transform();
    const sk::Quat q = t.rotation();
    const sk::Vec3 wheelUp = q * sk::Vec3(0, 1, 0);
    sk::Vec3 heading = sk::angleAxis(inputSteerAngle, wheelUp) * (q * sk::Vec3(0, 0, 1));
    const sk::Quat vq = m_transform->rotation();
    const sk::Vec3 vUp = vq * sk::Vec3(0, 1, 0);
    const sk::Vec3 vForward = vq * sk::Vec3(0, 0, 1);
    heading = projectOnPlane(heading, vUp);
    const float angle = angleDegrees(vForward, heading);
    return glm::dot(heading, vq * sk::Vec3(1, 0, 0)) < 0.0f ? -angle : angle;
}

// ---- the visible wheel ------------------------------------------------------------------------

void VehicleController::UpdateTransform(WheelData& wd) {
    sk::SceneObject* mesh = wd.wheel.wheelTransform.get();
    if (!mesh) {
        wd.rayHit.point = wd.hit.point;
        wd.rayHit.normal = wd.hit.normal;
        return;
    }
    sk::WheelCollider& wc = wd.collider.deref();
    const sk::Transform& t = wd.transform.deref().transform();
    const float r = wc.radius();
    const float d = wc.suspensionDistance();
    wd.angularPosition = std::fmod(wd.angularPosition + wd.angularVelocity * deltaTime(), kTwoPi);

    const sk::Quat q = t.rotation();
    const sk::Vec3 up = q * sk::Vec3(0, 1, 0);
    float offset;
    if (wheelPositionMode == PositionMode::Fast) {
        offset = d * (1.0f - wd.suspensionCompression) + 0.05f * r;
        wd.rayHit.point = wd.hit.point;
        wd.rayHit.normal = wd.hit.normal;
    } else {
        bool hitGround;
        if (sameRayAsWheel(wc, wd.origin, -up, d + r)) {
            sk::WheelHit wh;
            hitGround = wc.getGroundHit(wh);
            if (hitGround) {
                wd.rayHit.point = wh.point;
                wd.rayHit.normal = wh.normal;
                wd.rayHit.distance = glm::length(wh.point - wd.origin);
                wd.rayHit.collider = wh.collider;
            }
        } else {
            hitGround = castRay(wd.origin, -up, d + r, wd.rayHit);
        }
        offset = hitGround ? wd.rayHit.distance - 0.95f * r : d + 0.05f * r;
    }
    sk::Transform& mt = mesh->transform();
    mt.setPositionAndRotation(
        t.position() - up * offset,
        q * sk::quatFromEuler(sk::Vec3(wd.angularPosition * sk::kRad2Deg, wd.steerAngle, 0.0f)));
}
