// Collisions of the bus: the time of the last strong impact (which keeps the
// wheels from resting), and, when contact reports are on, impacts summed into
// reports for onImpact and scraping contacts smoothed into a drag contact.
// Also the extended tyre data for effects.
#include <cmath>

#include "engine/random.h"
#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/vehicle_controller.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace vehicle::detail;

namespace {

// Hard counts +1, other surfaces -1 and no material 0, so a sum shows which kind prevails: two
// hard contacts and one other give 1.
int hardnessOf(const std::optional<GroundMaterial>& g) {
    if (!g) return 0;
    return g->surfaceType == GroundMaterial::SurfaceType::Hard ? 1 : -1;
}

// Clears `current` however the listeners end.
struct CurrentScope {
    explicit CurrentScope(VehicleController* vc) { VehicleController::current = vc; }
    ~CurrentScope() { VehicleController::current = nullptr; }
};

}  // namespace

float VehicleController::gameTime() const {
    const sk::Time& t = time();
    // Inside physics the clock of the steps, as collisions and steps compare it.
    return static_cast<float>(t.inPhysics ? t.fixedTime : t.time);
}

void VehicleController::collisionBegin(const sk::Collision& c) {
    // ComputeTireForces treats a braked wheel as resting only when more than 0.2 s have passed
    // since this time.
    if (c.relativeSpeed() > 4.0f) m_lastStrongImpactTime = gameTime();
    if (processContacts) ProcessContacts(c, true);
}

void VehicleController::collisionStay(const sk::Collision& c) {
    if (processContacts) ProcessContacts(c, false);
}

// Averages the contacts of one collision into at most one impact and one drag, in the vehicle's
// local space so that the points move along with the bus.
void VehicleController::ProcessContacts(const sk::Collision& collision, bool forceImpact) {
    sk::RigidBody& rb = m_rigidbody ? *m_rigidbody : require<sk::RigidBody>();
    const sk::Transform& t = transform();
    const sk::Collider* other = collision.collider;
    const sk::PhysicsMaterial* material = other ? other->material() : nullptr;
    const float relSpeed2 = glm::dot(collision.relativeVelocity, collision.relativeVelocity);

    int impacts = 0, drags = 0;
    sk::Vec3 impactPoint(0), impactVelocity(0), dragPoint(0), dragVelocity(0);
    int impactHardness = 0, dragHardness = 0;
    for (int i = 0; i < collision.contactCount; ++i) {
        const sk::ContactPoint& cp = collision.contact(i);
        UpdateGroundMaterialCached(material, m_lastImpactedMaterial, m_impactedGroundMaterial);
        const int h = hardnessOf(m_impactedGroundMaterial);
        sk::Vec3 v = rb.pointVelocity(cp.point);
        if (collision.rigidbody) v -= collision.rigidbody->pointVelocity(cp.point);
        const float vn = glm::dot(v, cp.normal);
        // vn is negative when the bus moves against the contact normal. With a threshold of 0.5, a
        // vn of -0.8 is an impact, -0.2 a drag and 0.7 neither. At the start of a collision,
        // enough overall speed makes every contact an impact whatever its vn.
        if (vn < -impactThreeshold || (forceImpact && relSpeed2 > impactMinSpeed * impactMinSpeed)) {
            ++impacts;
            impactPoint += cp.point;
            impactVelocity += collision.relativeVelocity;
            impactHardness += h;
        } else if (vn < impactThreeshold) {
            ++drags;
            dragPoint += cp.point;
            dragVelocity += v;
            dragHardness += h;
        }
    }
    if (impacts > 0) {
        const float n = static_cast<float>(impacts);
        // Counts collisions, not contacts, so one with four contacts weighs as much in the average
        // as one with a single contact.
        ++m_sumImpactCount;
        m_sumImpactPosition += t.inverseTransformPoint(impactPoint / n);
        m_sumImpactVelocity += t.inverseTransformDirection(impactVelocity / n);
        // Hardness stays a sum over contacts; HandleImpacts does not average it.
        m_sumImpactHardness += impactHardness;
    }
    if (drags > 0) {
        const float n = static_cast<float>(drags);
        UpdateDragState(t.inverseTransformPoint(dragPoint / n), t.inverseTransformDirection(dragVelocity / n),
                        dragHardness);
    }
}

void VehicleController::HandleImpacts() {
    const float now = gameTime();
    if (now - m_lastImpactTime < impactInterval || m_sumImpactCount < 1) return;
    const float n = static_cast<float>(m_sumImpactCount);
    // The averages replace the sums in place, so listeners of onImpact find them in these members
    // before they are cleared.
    m_sumImpactPosition /= n;
    m_sumImpactVelocity /= n;
    if (onImpact.hasListeners()) {
        CurrentScope scope(this);
        onImpact.raise();
    }
    m_sumImpactCount = 0;
    m_sumImpactPosition = sk::Vec3(0);
    m_sumImpactVelocity = sk::Vec3(0);
    m_sumImpactHardness = 0;
    // Shifting the stored time varies the next wait: an interval of 0.2 with a random share of 0.5
    // gives waits between 0.1 and 0.3 s.
    m_lastImpactTime = now + impactInterval * engine().random().range(-impactIntervalRandom, impactIntervalRandom);
}

void VehicleController::UpdateDragState(const sk::Vec3& localDragPosition, const sk::Vec3& localDragVelocity,
                                        int dragHardness) {
    const float dt = deltaTime();
    // everyFrame passes zeros to get the other branch, which lets the velocity fade while position
    // and hardness keep their last values.
    if (glm::dot(localDragVelocity, localDragVelocity) > 0.001f) {
        m_localDragPosition = lerpTowards(m_localDragPosition, localDragPosition, 10.0f * dt);
        m_localDragVelocity = lerpTowards(m_localDragVelocity, localDragVelocity, 20.0f * dt);
        m_localDragHardness = dragHardness;
    } else {
        m_localDragVelocity = lerpTowards(m_localDragVelocity, sk::Vec3(0), 10.0f * dt);
    }
}

// ---- extended tyre data --------------------------------------------------------------------

void VehicleController::ComputeExtendedTireData(WheelData& wd, float referenceDownforce) {
    wd.combinedTireSlip = ComputeCombinedSlip(wd.localVelocity, wd.tireSlip);
    // Without a reference (no mass or no gravity) there is nothing to compare with.
    wd.downforceRatio = referenceDownforce > 0.0f ? wd.hit.force / referenceDownforce : 0.0f;
}

float VehicleController::ComputeCombinedSlip(const sk::Vec2& localVelocity, const sk::Vec2& tireSlip) {
    const float speed = glm::length(localVelocity);
    if (speed > 0.01f) {
        // Sideways slip counts by the share of the motion that is sideways: velocity (3, 4) with
        // slip (3, 0) gives 9 / 5 = 1.8, not 3.
        const float side = localVelocity.x * tireSlip.x / speed;
        return std::sqrt(side * side + tireSlip.y * tireSlip.y);
    }
    return glm::length(tireSlip);
}

float VehicleController::ComputeSlipAngle(const sk::Vec2& localVelocity) {
    // In radians; the absolute forward speed gives the same angle in reverse, so (1, 1) and (1,
    // -1) both give about 0.785.
    if (glm::length(localVelocity) > 0.01f) return std::atan2(localVelocity.x, std::fabs(localVelocity.y));
    return 0.0f;
}
