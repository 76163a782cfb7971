// The controller's set-up, its physics step and per-frame schedule, the
// suspension tuning of its wheel colliders, aerodynamics and the reset.
// Tyre forces are in vehicle_tires.cpp, the per-wheel contact work in
// vehicle_wheels.cpp, the contact reports in vehicle_contacts.cpp.
#include "vehicle/dynamics/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/save_store.h"
#include "state/keys.h"
#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace vehicle::detail;

// Set by CurrentScope while HandleImpacts raises onImpact, so that a listener, which gets no
// arguments, can tell which vehicle was hit.
VehicleController* VehicleController::current = nullptr;

// ---- the event ----------------------------------------------------------------------------

int VehicleEvent::addListener(Listener fn) {
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer listener.
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
}

void VehicleEvent::removeListener(int id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; }),
                     listeners_.end());
}

void VehicleEvent::raise() {
    // By index and id: a listener may remove itself or add others while it runs.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        const int id = listeners_[i].first;
        listeners_[i].second();
        // When the entry at i has changed, the next listener has slid into its place and the index
        // steps back to meet it. At index 0 the unsigned value wraps round and the loop's
        // increment brings it back to 0.
        if (i < listeners_.size() && listeners_[i].first != id) --i;
    }
}

// ---- type ------------------------------------------------------------------------------------

void VehicleController::describe(sk::TypeBuilder<VehicleController>& t) {
    t.field("wheels", &VehicleController::wheels);
    t.field("centerOfMass", &VehicleController::centerOfMass);
    t.field("tireFriction", &VehicleController::tireFriction);
    t.field("antiRoll", &VehicleController::antiRoll);
    t.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    t.field("aeroDrag", &VehicleController::aeroDrag);
    t.field("aeroDownforce", &VehicleController::aeroDownforce);
    t.field("aeroAppPointOffset", &VehicleController::aeroAppPointOffset);
    t.field("maxSpeedForward", &VehicleController::maxSpeedForward);
    t.field("maxSpeedReverse", &VehicleController::maxSpeedReverse);
    t.field("maxDriveForce", &VehicleController::maxDriveForce);
    t.field("forceCurveShape", &VehicleController::forceCurveShape);
    t.field("maxDriveSlip", &VehicleController::maxDriveSlip);
    t.field("driveForceToMaxSlip", &VehicleController::driveForceToMaxSlip);
    t.field("maxBrakeForce", &VehicleController::maxBrakeForce);
    t.field("brakeForceToMaxSlip", &VehicleController::brakeForceToMaxSlip);
    t.field("brakeMode", &VehicleController::brakeMode);
    t.field("maxBrakeSlip", &VehicleController::maxBrakeSlip);
    t.field("maxBrakeRatio", &VehicleController::maxBrakeRatio);
    t.field("handbrakeMode", &VehicleController::handbrakeMode);
    t.field("maxHandbrakeSlip", &VehicleController::maxHandbrakeSlip);
    t.field("maxHandbrakeRatio", &VehicleController::maxHandbrakeRatio);
    t.field("tcEnabled", &VehicleController::tcEnabled);
    t.field("tcRatio", &VehicleController::tcRatio);
    t.field("absEnabled", &VehicleController::absEnabled);
    t.field("absRatio", &VehicleController::absRatio);
    t.field("espEnabled", &VehicleController::espEnabled);
    t.field("espRatio", &VehicleController::espRatio);
    t.field("steerInput", &VehicleController::steerInput);
    t.field("throttleInput", &VehicleController::throttleInput);
    t.field("brakeInput", &VehicleController::brakeInput);
    t.field("handbrakeInput", &VehicleController::handbrakeInput);
    t.field("spinUpdateRate", &VehicleController::spinUpdateRate);
    t.field("wheelPositionMode", &VehicleController::wheelPositionMode);
    t.field("disallowRuntimeChanges", &VehicleController::disallowRuntimeChanges);
    t.field("disableWheelHitCorrection", &VehicleController::disableWheelHitCorrection);
    t.field("disableSteerAngleCorrection", &VehicleController::disableSteerAngleCorrection);
    t.field("showContactGizmos", &VehicleController::showContactGizmos);
    t.field("sleepVelocity", &VehicleController::sleepVelocity);
    t.field("steeringOverdrive", &VehicleController::steeringOverdrive);
    t.field("defaultGroundGrip", &VehicleController::defaultGroundGrip);
    t.field("defaultGroundDrag", &VehicleController::defaultGroundDrag);
    t.field("processContacts", &VehicleController::processContacts);
    t.field("impactThreeshold", &VehicleController::impactThreeshold);
    t.field("impactInterval", &VehicleController::impactInterval);
    t.field("impactIntervalRandom", &VehicleController::impactIntervalRandom);
    t.field("impactMinSpeed", &VehicleController::impactMinSpeed);
    t.field("computeExtendedTireData", &VehicleController::computeExtendedTireData);
    t.op("ResetVehicle", &VehicleController::ResetVehicle);
}

void VehicleController::clampSettings() {
    maxSpeedForward = std::max(maxSpeedForward, 0.0f);
    maxSpeedReverse = std::max(maxSpeedReverse, 0.0f);
    maxDriveForce = std::max(maxDriveForce, 0.0f);
    maxDriveSlip = std::max(maxDriveSlip, 0.0f);
    maxBrakeForce = std::max(maxBrakeForce, 0.0f);
    maxBrakeSlip = std::max(maxBrakeSlip, 0.0f);
    maxHandbrakeSlip = std::max(maxHandbrakeSlip, 0.0f);
    // These two divide the excess force in ComputeTireForces, hence a floor of 1 and not 0. With a
    // value of 2000, an excess of 500 N gives a quarter of the full slip.
    driveForceToMaxSlip = std::max(driveForceToMaxSlip, 1.0f);
    brakeForceToMaxSlip = std::max(brakeForceToMaxSlip, 1.0f);
}

// ---- set-up ------------------------------------------------------------------------------------

void VehicleController::onCreate() { clampSettings(); }

void VehicleController::onEnable() {
    clampSettings();
    // Stays false until the last line of the set-up, so after any early return physicsStep and
    // everyFrame do nothing.
    m_setUp = false;
    m_transform = &transform();
    m_rigidbody = get<sk::RigidBody>();
    m_groundMaterialManager = engine().findOfType<GroundMaterialManager>();
    m_world = &sk::physicsWorld(engine());
    FindColliders();

    sk::RigidBody* rb = m_rigidbody.get();
    if (!rb) {
        sk::log().printError("VehicleController on '", object().name(), "' needs a RigidBody on the same object");
        return;
    }
    rb->setMaxAngularVelocity(14.0f);
    rb->setMaxDepenetrationVelocity(8.0f);
    if (sk::SceneObject* com = centerOfMass.get())
        rb->setCenterOfMass(m_transform->inverseTransformPoint(com->transform().position()));

    if (wheels.empty()) {
        sk::log().warning(
            "The wheels property is empty. You must configure wheels and WheelColliders first. Component is disabled.");
        setEnabled(false);
        return;
    }

    m_usesHandbrake = false;
    m_wheelData.clear();
    m_wheelData.reserve(wheels.size());
    // Runs parallel to m_wheelData by index; StepPoseScope fills in the pointers each time the
    // wheels are stepped.
    m_stepWheels.assign(wheels.size(), StepWheel{});
    for (const Wheel& w : wheels) {
        sk::WheelCollider* wc = w.wheelCollider.get();
        if (!wc) {
            sk::log().error("A WheelCollider is missing in the list of wheels for this vehicle: " + object().name());
            // One missing collider gives up the whole set-up, since the load and force sharing
            // need every wheel. The component stays enabled but idle.
            m_wheelData.clear();
            return;
        }
        WheelData& wd = m_wheelData.emplace_back();
        wd.wheel = w;
        wd.collider = wc;
        wd.transform = wc->object().ref();
        if (w.handbrake) m_usesHandbrake = true;
        // The spring is tuned first because GetWheelForceDistance reads the target position that
        // this call sets.
        UpdateWheelCollider(*wc);
        wd.forceDistance = GetWheelForceDistance(*wc);
    }

    // One sub-step at every speed: the forces are ours, the wheel only senses.
    if (sk::WheelCollider* first = object().getInChildren<sk::WheelCollider>()) first->configureVehicleSubsteps(1000.0f, 1, 1);

    // The second tuning settles springs that the first one cut down: their target position was
    // worked out from the old rate, and only now follows the new one.
    for (const Wheel& w : wheels) {
        SetupWheelCollider(*w.wheelCollider);
        UpdateWheelCollider(*w.wheelCollider);
    }

    m_lastImpactedMaterial = PhysicMaterialKey{};
    m_setUp = true;
}

void VehicleController::FindColliders() {
    m_colliders.clear();
    m_colLayers.clear();
    for (sk::Collider* c : object().getAllInChildren<sk::Collider>()) {
        // Both lists grow together, so index i pairs a collider with the layer it had on enable.
        // EnableCollidersRaycast relies on that.
        m_colliders.emplace_back(c);
        m_colLayers.push_back(c->object().layer());
    }
}

// Before onEnable has found the physics world, ordinary earth gravity stands in.
float VehicleController::gravityY() const { return m_world ? m_world->gravity().y : -9.81f; }

// Fits the spring to the weight it carries, so that the wheel rests within its travel. The
// spring's rate is kept between the one that just holds the load at full compression and ten times
// that.
void VehicleController::UpdateWheelCollider(sk::WheelCollider& wc) {
    if (!wc.enabled()) return;
    sk::JointSpring spring = wc.suspensionSpring();
    const float k = spring.spring;
    const float h = wc.sprungMass() * -gravityY();
    // The test on travel and load is written negated so that a NaN in either also leaves the
    // spring as it was.
    const float d = wc.suspensionDistance();
    // No travel: there is no position to aim at and no rate that fits it. A
    // negative load is no load the spring could carry (the wheels' share of
    // the body can read so for the step in which they join the world).
    if (!(d > 0.0f) || !(h >= 0.0f)) return;
    const float hd = h / d;
    // A spring of rate 0 holds nothing up: any load sits it at the stop.
    const float ratio = k != 0.0f ? (h / k) / d : (h > 0.0f ? 1.0f : 0.0f);
    // A load of 10000 N on a rate of 100000 N/m compresses the spring by 0.1 m; with 0.2 m of
    // travel the target is 0.5.
    spring.targetPosition = clamp01f(ratio);
    // In the same example hd is 50000, so rates from 50000 to 500000 are kept. A load of 0 brings
    // the rate down to 0, and the next positive load raises it to hd again.
    spring.spring = k < hd ? hd : std::min(k, 10.0f * hd);
    wc.setSuspensionSpring(spring);
}

float VehicleController::GetWheelForceDistance(sk::WheelCollider& wc) {
    sk::RigidBody* rb = m_inStep ? m_stepBody : m_rigidbody.get();
    const float comY = rb ? rb->centerOfMass().y : 0.0f;
    float localY;
    // During a step the cached frame of the current wheel is used instead of walking its
    // transforms again. Only the height is needed, so only the Y scale is undone, and a scale of 0
    // is taken as 1.
    if (m_inStep && m_frame.collider == &wc) {
        const float sy = m_stepScale.y;
        localY = (glm::conjugate(m_stepRotation) * (m_frame.position - m_stepPosition)).y / (sy != 0.0f ? sy : 1.0f);
    } else {
        localY = localPoint(*m_transform, worldPosition(wc.object().transform())).y;
    }
    return comY - localY + wc.radius() + wc.suspensionDistance() * (1.0f - wc.suspensionSpring().targetPosition);
}

void VehicleController::SetupWheelCollider(sk::WheelCollider& wc) {
    wc.setForwardFriction(m_colliderFriction);
    wc.setSidewaysFriction(m_colliderFriction);
    wc.setMotorTorque(0.00001f);
}

// ---- the physics step --------------------------------------------------------------------------

// While the wheels are stepped, the vehicle's pose is read once and each
// wheel's frame once; however the loop ends, nothing cached outlives it.
struct VehicleController::StepPoseScope {
    VehicleController& vc;
    explicit StepPoseScope(VehicleController& v) : vc(v) {
        vc.m_stepBody = &vc.m_rigidbody.deref();
        vc.m_stepRotation = vc.m_transform->rotation();
        vc.m_stepPosition = worldPosition(*vc.m_transform);
        vc.m_stepScale = vc.m_transform->lossyScale();
        vc.m_stepManager = vc.m_groundMaterialManager.get();
        for (size_t i = 0; i < vc.m_wheelData.size() && i < vc.m_stepWheels.size(); ++i) {
            WheelData& wd = vc.m_wheelData[i];
            vc.m_stepWheels[i] = StepWheel{&wd.collider.deref(), &wd.transform.deref()};
        }
        // Set last, when the cached values are complete. The destructor runs only for a fully
        // built scope, so a flag set earlier could stay on if the constructor were left by an
        // exception.
        vc.m_inStep = true;
    }
    // Summing is switched off here too, so that a step which ends early does not leave addBusForce
    // collecting forces that are not applied.
    ~StepPoseScope() {
        vc.m_inStep = false;
        vc.m_sumForces = false;
        vc.m_frame.wd = nullptr;
        vc.m_frame.collider = nullptr;
    }
};

void VehicleController::physicsStep() {
    if (!m_setUp) return;
    sk::RigidBody& rb = m_rigidbody.deref();

    // The limits are written back to the input fields, so other code reading them after a step
    // sees the values really used.
    throttleInput = clampf(throttleInput, -1.0f, 1.0f);
    brakeInput = clampf(brakeInput, 0.0f, 1.0f);
    handbrakeInput = clampf(handbrakeInput, 0.0f, 1.0f);

    const sk::Vec3 v = rb.velocity();
    const sk::Vec3 forward = m_transform->rotation() * sk::Vec3(0, 0, 1);
    // Signed speed along the vehicle's own forward axis: negative in reverse, and near 0 when
    // sliding purely sideways. ComputeDriveForce picks the top speed by this sign.
    m_speed = glm::dot(v, forward);
    engine().store().setFloat(state::kBusSpeed, m_speed);
    m_speedAngle = angleDegrees(v, forward);
    if (m_speed < 0.0f) m_speedAngle = -m_speedAngle;
    // A frozen bus: its forces would do nothing and its wheels stand still,
    // so the speed is all there is to keep up.
    if (rb.isKinematic()) return;

    // An even share of the weight per wheel: 12000 kg at 9.81 on six wheels gives 19620 N. It
    // stays 0 when the extended data is off.
    float referenceDownforce = 0.0f;
    if (computeExtendedTireData && !m_wheelData.empty())
        referenceDownforce = rb.mass() * std::fabs(gravityY()) / static_cast<float>(m_wheelData.size());

    // The wheels' shares of the body are only sound once every wheel has cast
    // from its place on the bus: in the step in which they join the world they
    // read as nonsense, and a spring tuned to that would keep a wrong rate. The
    // tuning on enable already holds for that step.
    const bool stepSpin = spinUpdateRate == UpdateRate::PerPhysicsStep && wheelPositionMode == PositionMode::Fast;
    int grounded = 0;
    StepPoseScope pose(*this);
    bool wheelsPlaced = true;
    // A single wheel without a ray length holds back the tuning of all of them for this step.
    for (const StepWheel& sw : m_stepWheels)
        if (!(sw.collider->lastRayLength() > 0.0f)) wheelsPlaced = false;
    // From here until applySummedForces, addBusForce only collects, and the body receives one
    // force and one torque for all wheels and the air together.
    m_sumForces = true;
    m_sumForce = m_sumTorque = sk::Vec3(0);
    for (WheelData& wd : m_wheelData) {
        // Made before any other work on the wheel, since GetWheelForceDistance and the tyre code
        // take the wheel's pose and collider from it.
        m_frame = makeFrame(wd);
        if (!disallowRuntimeChanges && wheelsPlaced) UpdateWheelCollider(*m_frame.collider);
        if (stepSpin) UpdateSteering(wd);
        UpdateSuspension(wd);
        UpdateLocalFrame(wd);
        UpdateGroundMaterial(wd);
        // Must come before ApplyTireForces, which reads the tyre and drag forces written here. It
        // also sets the wheel's spin from the force that the grip could not pass on.
        ComputeTireForces(wd);
        ApplyTireForces(wd);
        UpdateWheelSleep(wd);
        if (stepSpin) UpdateTransform(wd);
        if (wd.grounded) ++grounded;
        // Runs after the tyre forces because it reads the slip they leave in the wheel data.
        if (computeExtendedTireData) ComputeExtendedTireData(wd, referenceDownforce);
    }
    m_frame.wd = nullptr;

    // Has to follow the wheel loop, which counts the grounded wheels, and precede
    // applySummedForces so that its forces join the sum.
    applyAerodynamics(grounded);
    applySummedForces();
    if (processContacts) HandleImpacts();
}

void VehicleController::addBusForce(const sk::Vec3& force, const sk::Vec3& point) {
    if (!m_sumForces) {
        body().addForceAtPosition(force, point);
        return;
    }
    // What the body would drop as not finite is dropped here too.
    if (!std::isfinite(force.x + force.y + force.z) || !std::isfinite(point.x + point.y + point.z)) return;
    m_sumForce += force;
    // Moving a force to another point needs a torque to make up for it: 1000 N upwards, applied 2
    // m along X from the vehicle's position, adds 2000 Nm about Z.
    m_sumTorque += glm::cross(point - m_stepPosition, force);
}

void VehicleController::applySummedForces() {
    // Switched off first, so that later calls to addBusForce go straight to the body again.
    m_sumForces = false;
    if (m_sumForce == sk::Vec3(0) && m_sumTorque == sk::Vec3(0)) return;
    sk::RigidBody& rb = body();
    // Applied at the same point the torques were taken about. The body adds the moment of this
    // force about its centre of mass by itself, so the two calls together equal the separate
    // forces.
    rb.addForceAtPosition(m_sumForce, m_stepPosition);
    rb.addTorque(m_sumTorque);
}

void VehicleController::applyAerodynamics(int groundedWheels) {
    sk::RigidBody& rb = m_rigidbody.deref();
    const sk::Vec3 v = rb.velocity();
    const float speed = glm::length(v);
    // Below this speed there is no usable direction; a zero vector avoids dividing by zero and
    // leaves the drag at 0.
    const sk::Vec3 dir = speed > 0.00001f ? v / speed : sk::Vec3(0);
    const float v2 = speed * speed;
    const sk::Quat q = m_transform->rotation();
    // The offset is turned with the vehicle but not scaled, so it is a distance in world units
    // along its forward axis.
    const sk::Vec3 p = worldPosition(*m_transform) + q * sk::Vec3(0, 0, aeroAppPointOffset);
    // Grows with the square of the speed: a factor of 5 gives 500 N at 10 m/s and 2000 N at 20
    // m/s.
    addBusForce(-aeroDrag * v2 * dir, p);
    // Pushes along the vehicle's own down axis, and only with a wheel on the ground, so a bus in
    // the air or on its roof is not pressed by it.
    if (groundedWheels > 0) addBusForce(-aeroDownforce * v2 * (q * sk::Vec3(0, 1, 0)), p);
}

// ---- every frame -----------------------------------------------------------------------------

namespace {
// Puts the vehicle's colliders back on their layers however the wheel loop ends.
struct RaycastLayerScope {
    // Null means that no layers were changed and there is nothing to put back.
    VehicleController* vc = nullptr;
    ~RaycastLayerScope() {
        if (vc) vc->EnableCollidersRaycast();
    }
};
}  // namespace

void VehicleController::everyFrame() {
    if (!m_setUp) return;
    const sk::RigidBody* frozen = m_rigidbody.get();
    if (frozen && frozen->isKinematic()) {
        // A frozen bus still lets its drag contact fade, so a scrape does not stay at its last
        // strength.
        if (processContacts) UpdateDragState(sk::Vec3(0), sk::Vec3(0), m_localDragHardness);
        return;
    }
    const bool fast = wheelPositionMode == PositionMode::Fast;
    // With updates per physics step and the fast mode, physicsStep has already moved the wheels.
    // In the accurate mode they are moved here instead, and when updates are disabled only the
    // steering is kept up.
    if (spinUpdateRate == UpdateRate::PerFrame || (spinUpdateRate == UpdateRate::PerPhysicsStep && !fast)) {
        updateVisibleWheels();
    } else if (spinUpdateRate == UpdateRate::Disabled) {
        for (WheelData& wd : m_wheelData) UpdateSteering(wd);
    }
    if (processContacts) UpdateDragState(sk::Vec3(0), sk::Vec3(0), m_localDragHardness);
}

void VehicleController::updateVisibleWheels() {
    sk::RigidBody* rb = m_rigidbody.get();
    RaycastLayerScope scope;
    // Only here are the bus's own colliders moved to the ignore-raycast layer, so that rays cast
    // while placing the wheels do not hit the bus itself.
    if (rb && rb->interpolation() == sk::Interpolation::Interpolate && wheelPositionMode == PositionMode::Accurate) {
        DisableCollidersRaycast();
        scope.vc = this;
    }
    StepPoseScope pose(*this);
    m_placingWheels = true;
    m_placedParent = nullptr;
    for (WheelData& wd : m_wheelData) {
        m_frame = makeFrame(wd);
        UpdateSteering(wd);
        UpdateTransform(wd);
    }
    m_placingWheels = false;
    m_placedParent = nullptr;
}

void VehicleController::DisableCollidersRaycast() {
    for (const auto& c : m_colliders)
        if (sk::Collider* col = c.get()) col->object().setLayer(sk::kIgnoreRaycastLayer);
}

void VehicleController::EnableCollidersRaycast() {
    // Restores the layer recorded on enable, not the one held just before the loop, so a layer
    // changed in between is lost. Colliders that are gone are skipped.
    for (size_t i = 0; i < m_colliders.size(); ++i)
        if (sk::Collider* col = m_colliders[i].get()) col->object().setLayer(m_colLayers[i]);
}

// ---- reset ---------------------------------------------------------------------------------------

void VehicleController::ResetVehicle() {
    sk::RigidBody& rb = m_rigidbody ? *m_rigidbody : require<sk::RigidBody>();
    // Only the heading is kept; pitch and roll become 0, which sets a tipped bus upright.
    const float yaw = transform().localEulerAngles().y;
    rb.moveRotation(sk::quatFromEuler(sk::Vec3(0.0f, yaw, 0.0f)));
    // Lifted by 1.6 along world Y to give the turned body room above the ground. The velocities
    // are cleared so that it does not go on with its old motion.
    rb.movePosition(rb.position() + sk::Vec3(0.0f, 1.6f, 0.0f));
    rb.setVelocity(sk::Vec3(0));
    rb.setAngularVelocity(sk::Vec3(0));
}
