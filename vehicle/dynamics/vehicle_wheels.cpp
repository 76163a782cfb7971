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

#include <glm/gtc/quaternion.hpp>

#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/vehicle_controller.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace vehicle::detail;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// sk::quatFromEuler of (x, y, 0): the turn about y times the turn about x
// (that about z is none), with the products of their zero terms left out.
sk::Quat turnXThenY(float xDegrees, float yDegrees) {
    const float hx = xDegrees * sk::kDeg2Rad * 0.5f, hy = yDegrees * sk::kDeg2Rad * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy);
    return sk::Quat(cy * cx, cy * sx, sy * cx, -(sy * sx));
}

// Does the wheel's last cast answer a ray from `origin` along `dir` over `length`?
bool sameRayAsWheel(const sk::WheelCollider& wc, const sk::Vec3& origin, const sk::Vec3& dir, float length) {
    const sk::Vec3 d = wc.lastRayOrigin() - origin;
    // Within float rounding of the two ways of reading the pose (a tenth of a millimetre).
    return wc.lastRayLength() > 0.0f && glm::dot(d, d) <= 1e-8f && glm::dot(wc.lastRayDirection(), dir) >= 0.9999999f &&
           std::fabs(wc.lastRayLength() - length) <= 1e-6f;
}

}  // namespace

VehicleController::WheelFrame VehicleController::makeFrame(const WheelData& wd) const {
    WheelFrame f;
    f.wd = &wd;
    const StepWheel* sw = stepWheel(wd);
    f.collider = sw ? sw->collider : &wd.collider.deref();
    const sk::Transform& t = (sw ? *sw->object : wd.transform.deref()).transform();
    f.transform = &t;
    const sk::SceneObject* parent = t.object().parent();
    if (m_inStep && f.collider->placedFrame(f.position, f.rotation, f.scale)) {
        // Where the wheel collider placed its ray from the body's pose.
    } else if (m_inStep && parent && &parent->transform() == m_transform) {
        // A wheel right under the bus: from the bus pose read once for the step.
        f.rotation = glm::normalize(m_stepRotation * t.localRotation());
        f.scale = m_stepScale * t.localScale();
        f.position = m_stepPosition + m_stepRotation * (m_stepScale * t.localPosition());
    } else if (const PoseChain::Pose* p = m_frameChain.of(t.object())) {
        f.rotation = p->rotation;
        f.position = p->position;
        f.scale = p->scale;
    } else {
        f.rotation = t.rotation();
        f.position = worldPosition(t);
        f.scale = t.lossyScale();
    }
    f.up = f.rotation * sk::Vec3(0, 1, 0);
    return f;
}

const VehicleController::StepWheel* VehicleController::stepWheel(const WheelData& wd) const {
    if (!m_inStep || m_wheelData.empty()) return nullptr;
    const size_t i = static_cast<size_t>(&wd - m_wheelData.data());
    return &wd >= m_wheelData.data() && i < m_wheelData.size() && i < m_stepWheels.size() ? &m_stepWheels[i] : nullptr;
}

const VehicleController::WheelFrame& VehicleController::frameOf(const WheelData& wd) {
    if (m_frame.wd == &wd) return m_frame;
    m_scratchFrame = makeFrame(wd);
    m_scratchFrame.wd = nullptr;
    return m_scratchFrame;
}

sk::Quat VehicleController::vehicleRotation() const { return m_inStep ? m_stepRotation : m_transform->rotation(); }

bool VehicleController::castRay(const sk::Vec3& origin, const sk::Vec3& dir, float length, sk::RaycastHit& hit) {
    ++m_raycastCount;
    return m_world->raycast(origin, dir, length, hit, sk::kDefaultRaycastLayers, m_inStep ? m_stepBody : m_rigidbody.get());
}

void VehicleController::UpdateSuspension(WheelData& wd) {
    const WheelFrame& f = frameOf(wd);
    sk::WheelCollider& wc = *f.collider;
    // In the air the contact record is blank, as the wheel reports it.
    wd.hit = sk::WheelHit{};
    wd.grounded = wc.getGroundHit(wd.hit);
    wd.origin = f.position + f.rotation * (f.scale * wc.center());
    const sk::Vec3 up = f.up;
    const float r = wc.radius();
    const float d = wc.suspensionDistance();

    if (wd.grounded && !disableWheelHitCorrection) {
        const sk::Vec3 down = -up;
        if (!sameRayAsWheel(wc, wd.origin, down, d + r)) {
            sk::RaycastHit rh;
            if (castRay(wd.origin, down, d + r, rh)) {
                wd.hit.point = rh.point;
                wd.hit.normal = rh.normal;
            }
        }
    }

    if (wd.grounded) {
        // Height of the contact in the wheel's frame: from the centre, along its up.
        const float sy = f.scale.y;
        const float y = glm::dot(wd.hit.point - wd.origin, up) / (sy != 0.0f ? sy : 1.0f) + wc.center().y;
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
    const WheelFrame& f = frameOf(wd);
    sk::WheelCollider& wc = *f.collider;
    if (!wd.grounded) {
        const sk::Vec3 up = f.up;
        wd.hit.point = wd.origin - up * (wc.suspensionDistance() + wc.radius());
        wd.hit.normal = up;
        wd.hit.collider.reset();
    }

    sk::Vec3 v = body().pointVelocity(wd.hit.point);
    sk::Collider* ground = wd.hit.collider.get();
    sk::RigidBody* groundBody = ground ? ground->attachedRigidbody() : nullptr;
    if (groundBody) v -= groundBody->pointVelocity(wd.hit.point);
    if (&f == &m_frame) {
        m_frame.groundKnown = true;
        m_frame.ground = ground;
        m_frame.groundBody = groundBody;
    }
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
    // Without a surface table the material does not matter.
    const GroundMaterialManager* manager = m_inStep ? m_stepManager : m_groundMaterialManager.get();
    if (!manager) {
        wd.groundMaterial.reset();
        return;
    }
    const sk::Collider* ground = m_frame.wd == &wd && m_frame.groundKnown ? m_frame.ground : wd.hit.collider.get();
    UpdateGroundMaterialCached(ground ? ground->material() : nullptr, wd.lastPhysicMaterial, wd.groundMaterial);
}

void VehicleController::UpdateGroundMaterialCached(const sk::PhysicsMaterial* material, PhysicMaterialKey& cached,
                                                   std::optional<GroundMaterial>& result) {
    const GroundMaterialManager* manager = m_inStep ? m_stepManager : m_groundMaterialManager.get();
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
    frameOf(wd).collider->setMotorTorque(slow && settled && held ? 0.0f : 0.00001f);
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
    frameOf(wd).collider->setSteerAngle(disableSteerAngleCorrection ? wd.steerAngle : FixSteerAngle(wd, wd.steerAngle));
}

float VehicleController::FixSteerAngle(WheelData& wd, float inputSteerAngle) {
    const WheelFrame& f = frameOf(wd);
    const sk::Quat vq = vehicleRotation();
    // A wheel mounted square to the bus (no camber, no toe) gets the asked
    // angle as it is: the same result as below without its trigonometry.
    const sk::Quat rel = glm::conjugate(vq) * f.rotation;
    if (std::fabs(rel.w) >= 1.0f - 1e-7f && std::fabs(inputSteerAngle) <= 180.0f) return inputSteerAngle;
    sk::Vec3 heading = sk::angleAxis(inputSteerAngle, f.up) * (f.rotation * sk::Vec3(0, 0, 1));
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
    const WheelFrame& f = frameOf(wd);
    sk::WheelCollider& wc = *f.collider;
    const float r = wc.radius();
    const float d = wc.suspensionDistance();
    wd.angularPosition = fmodTurn(wd.angularPosition + wd.angularVelocity * deltaTime(), kTwoPi);

    const sk::Quat q = f.rotation;
    const sk::Vec3 up = f.up;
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
    placeWheelMesh(mesh->transform(), f.position - up * offset,
                   q * turnXThenY(wd.angularPosition * sk::kRad2Deg, wd.steerAngle));
}

void VehicleController::placeWheelMesh(sk::Transform& mt, const sk::Vec3& position, const sk::Quat& rotation) {
    const sk::SceneObject* parent = mt.object().parent();
    if (!parent) {
        mt.setPosition(position);
        mt.setLocalRotation(rotation);
        return;
    }
    // The four wheels hang under one parent, whose chain stands still but for
    // the bus: its levels are kept between wheels and between frames.
    const PoseChain::Pose* p = m_placingWheels && parent == m_placedParent ? m_placedParentPose : m_meshChain.of(*parent);
    if (m_placingWheels) {
        m_placedParent = p ? parent : nullptr;
        m_placedParentPose = p;
    }
    if (!p) {
        mt.setPositionAndRotation(position, rotation);
        return;
    }
    mt.setLocalPosition(p->fromWorld * position + p->fromWorldOffset);
    mt.setLocalRotation(glm::inverse(p->rotation) * rotation);
}
