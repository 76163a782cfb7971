// The physics of a drivable bus. It sits on the bus's root object next to its
// rigid body; the wheels are wheel colliders (suspension and ground contact
// only: the controller switches their own tyre friction off). Every physics
// step it turns steer, throttle, brake and handbrake into tyre, drive, brake
// and drag forces at the wheel contacts, adds aerodynamic drag and downforce,
// and stores the forward speed as "BusSpeed" for the speedometer.
//
// The controller does not read the player's controls: the driving input writes
// steerInput, throttleInput, brakeInput and handbrakeInput every physics step,
// and the roster parks a bus by throttle 0 and brake 1. A bus frozen by a
// mission (kinematic body) keeps being computed; its forces then do nothing.
//
// Optional extras: contact reports (impacts and a smoothed scrape contact) and
// extended tyre data, off by default, for effects that listen to onImpact.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/dynamics/common_tools.h"
#include "vehicle/dynamics/ground_material.h"
#include "vehicle/dynamics/pose_chain.h"

class GroundMaterialManager;

// One wheel as the scene sets it up.
struct Wheel {
    sk::Ref<sk::WheelCollider> wheelCollider;
    sk::ObjectRef wheelTransform;  // the visible wheel mesh; may be missing
    bool steer = false;
    bool drive = false;
    bool brake = true;
    bool handbrake = false;

    static void describe(sk::StructBuilder<Wheel>& b) {
        b.field("wheelCollider", &Wheel::wheelCollider);
        b.field("wheelTransform", &Wheel::wheelTransform);
        b.field("steer", &Wheel::steer);
        b.field("drive", &Wheel::drive);
        b.field("brake", &Wheel::brake);
        b.field("handbrake", &Wheel::handbrake);
    }
};

// The running state of one wheel, rebuilt whenever the controller is enabled.
// Vectors of two are (sideways, forward).
struct WheelData {
    Wheel wheel;
    sk::Ref<sk::WheelCollider> collider;
    sk::ObjectRef transform;   // the wheel collider's own object
    sk::Vec3 origin{0};        // world centre of the wheel collider, this step
    float forceDistance = 0;   // lever height for the anti-roll point
    float steerAngle = 0;      // from the input, before the mounting correction
    bool grounded = false;
    sk::WheelHit hit;
    std::optional<GroundMaterial> groundMaterial;
    float suspensionCompression = 0;  // 0 extended .. 1 compressed; 0 in the air
    float downforce = 0;              // suspension force at the contact, >= 0
    sk::Vec3 velocity{0};             // contact velocity over the ground, in its plane
    sk::Vec2 localVelocity{0};
    sk::Vec2 localRigForce{0};        // what would hold the wheel where it is
    sk::Vec2 restShear{0};            // travel of a braked wheel's contact since it came to rest
    bool isBraking = false;
    float finalInput = 0;
    sk::Vec2 tireSlip{0};
    sk::Vec2 tireForce{0};
    sk::Vec2 dragForce{0};
    float angularVelocity = 0;   // rad/s
    float angularPosition = 0;   // rad, a floating remainder of 2 pi (keeps its sign)
    PhysicMaterialKey lastPhysicMaterial;
    sk::RaycastHit rayHit;       // where the visible wheel was placed from
    float combinedTireSlip = 0;  // extended tyre data
    float downforceRatio = 0;    // extended tyre data
};

// An event without arguments. Listeners are added in code; a copied object
// starts without listeners.
class VehicleEvent {
public:
    using Listener = std::function<void()>;
    VehicleEvent() = default;
    VehicleEvent(const VehicleEvent&) {}
    VehicleEvent& operator=(const VehicleEvent&) { return *this; }

    int addListener(Listener fn);
    void removeListener(int id);
    bool hasListeners() const { return !listeners_.empty(); }
    void raise();

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

class VehicleController : public sk::Behaviour {
    SK_TYPE(VehicleController, sk::Behaviour)
public:
    enum class BrakeMode { Slip, Ratio };
    enum class UpdateRate { PerFrame, PerPhysicsStep, Disabled };
    enum class PositionMode { Accurate, Fast };

    // ---- settings (scene fields) -----------------------------------------------
    sk::Array<Wheel> wheels;
    sk::ObjectRef centerOfMass;
    float tireFriction = 1.0f;
    float antiRoll = 0.2f;
    float maxSteerAngle = 35.0f;
    float aeroDrag = 0.0f;
    float aeroDownforce = 1.0f;
    float aeroAppPointOffset = -0.5f;
    float maxSpeedForward = 27.78f;
    float maxSpeedReverse = 12.0f;
    float maxDriveForce = 2000.0f;
    float forceCurveShape = 0.5f;
    float maxDriveSlip = 4.0f;
    float driveForceToMaxSlip = 1000.0f;
    float maxBrakeForce = 3000.0f;
    float brakeForceToMaxSlip = 1000.0f;
    BrakeMode brakeMode = BrakeMode::Slip;
    float maxBrakeSlip = 2.0f;
    float maxBrakeRatio = 0.5f;
    BrakeMode handbrakeMode = BrakeMode::Slip;
    float maxHandbrakeSlip = 10.0f;
    float maxHandbrakeRatio = 1.0f;
    bool tcEnabled = false;
    float tcRatio = 1.0f;
    bool absEnabled = false;
    float absRatio = 1.0f;
    bool espEnabled = false;
    float espRatio = 0.5f;
    float steerInput = 0.0f;
    float throttleInput = 0.0f;
    float brakeInput = 0.0f;
    float handbrakeInput = 0.0f;
    UpdateRate spinUpdateRate = UpdateRate::PerFrame;
    PositionMode wheelPositionMode = PositionMode::Accurate;
    bool disallowRuntimeChanges = false;
    bool disableWheelHitCorrection = false;
    bool disableSteerAngleCorrection = false;
    bool showContactGizmos = false;
    float sleepVelocity = 0.1f;
    float steeringOverdrive = 0.0f;
    float defaultGroundGrip = 1.0f;
    float defaultGroundDrag = 0.0f;
    // Contact reports and extended tyre data.
    bool processContacts = false;
    float impactThreeshold = 0.6f;
    float impactInterval = 0.2f;
    float impactIntervalRandom = 0.4f;
    float impactMinSpeed = 2.0f;
    bool computeExtendedTireData = false;
    VehicleEvent onImpact;

    // ---- shared values -------------------------------------------------------------
    // The controller whose onImpact is being raised; null at all other times.
    static VehicleController* current;
    static constexpr float RpmToW = 0.10471976f;  // 2 pi / 60
    static constexpr float WToRpm = 9.549297f;    // 60 / 2 pi

    static void describe(sk::TypeBuilder<VehicleController>& t);

    // ---- hooks -------------------------------------------------------------------
    void onCreate() override;
    void onEnable() override;
    void physicsStep() override;
    void everyFrame() override;
    void collisionBegin(const sk::Collision& c) override;
    void collisionStay(const sk::Collision& c) override;

    // ---- operations and read-only state ----------------------------------------------
    // Upright, same heading, 1.6 m higher, at rest.
    void ResetVehicle();
    float speed() const { return m_speed; }            // signed forward speed, m/s
    float speedAngle() const { return m_speedAngle; }  // degrees between velocity and forward
    const std::vector<WheelData>& wheelData() const { return m_wheelData; }
    sk::Transform* cachedTransform() const { return m_transform; }
    sk::RigidBody* cachedRigidbody() const { return m_rigidbody.get(); }

    // Contact reports, vehicle-local.
    sk::Vec3 localImpactPosition() const { return m_sumImpactPosition; }
    sk::Vec3 localImpactVelocity() const { return m_sumImpactVelocity; }
    bool isHardImpact() const { return m_sumImpactHardness >= 0; }
    sk::Vec3 localDragPosition() const { return m_localDragPosition; }
    sk::Vec3 localDragVelocity() const { return m_localDragVelocity; }
    bool isHardDrag() const { return m_localDragHardness >= 0; }

    // Raises negative limits to 0 and the slip-force scales to at least 1. Runs
    // on creation and on enable, after the scene has set the fields.
    void clampSettings();

    // ---- the steps of the simulation ---------------------------------------------
    // Public so that tests and the vehicle extras can run one step on its own;
    // the hooks above are what drives them in a game.
    void FindColliders();
    void UpdateWheelCollider(sk::WheelCollider& wc);
    void SetupWheelCollider(sk::WheelCollider& wc);
    float GetWheelForceDistance(sk::WheelCollider& wc);
    void UpdateSteering(WheelData& wd);
    void UpdateSuspension(WheelData& wd);
    void UpdateLocalFrame(WheelData& wd);
    void UpdateGroundMaterial(WheelData& wd);
    void ComputeTireForces(WheelData& wd);
    void ApplyTireForces(WheelData& wd);
    void UpdateWheelSleep(WheelData& wd);
    void UpdateTransform(WheelData& wd);
    float FixSteerAngle(WheelData& wd, float inputSteerAngle);
    void UpdateGroundMaterialCached(const sk::PhysicsMaterial* material, PhysicMaterialKey& cached,
                                    std::optional<GroundMaterial>& result);
    void ComputeBrakeValues(WheelData& wd, BrakeMode mode, float maxSlip, float maxRatio, float& brakeSlip,
                            float& brakeRatio);
    float ComputeDriveForce(float demandedForce, float maxForce, bool grounded);
    void DisableCollidersRaycast();
    void EnableCollidersRaycast();

    void ProcessContacts(const sk::Collision& collision, bool forceImpact);
    void HandleImpacts();
    void UpdateDragState(const sk::Vec3& localDragPosition, const sk::Vec3& localDragVelocity, int dragHardness);
    void ComputeExtendedTireData(WheelData& wd, float referenceDownforce);
    static float ComputeCombinedSlip(const sk::Vec2& localVelocity, const sk::Vec2& tireSlip);
    static float ComputeSlipAngle(const sk::Vec2& localVelocity);

    // Game time of the last collision that began faster than 4 m/s.
    float lastStrongImpactTime() const { return m_lastStrongImpactTime; }
    // Ray casts the controller has made itself since it was created. The
    // contact correction and the visible-wheel ray are not cast when the wheel
    // collider's own cast already answers them.
    uint64_t raycastCount() const { return m_raycastCount; }

private:
    // The pose reads a wheel's step needs, made once per wheel and step (the
    // steps above may also be run on their own, on any WheelData).
    struct WheelFrame {
        const WheelData* wd = nullptr;
        sk::WheelCollider* collider = nullptr;
        const sk::Transform* transform = nullptr;
        sk::Quat rotation{1, 0, 0, 0};
        sk::Vec3 position{0};
        sk::Vec3 scale{1};
        sk::Vec3 up{0, 1, 0};
        // What the wheel stands on, as found by UpdateLocalFrame for ApplyTireForces.
        bool groundKnown = false;
        sk::Collider* ground = nullptr;
        sk::RigidBody* groundBody = nullptr;
    };
    struct StepPoseScope;
    const WheelFrame& frameOf(const WheelData& wd);
    WheelFrame makeFrame(const WheelData& wd) const;
    // Sets a visible wheel's world pose as Transform::setPositionAndRotation does.
    void placeWheelMesh(sk::Transform& mt, const sk::Vec3& position, const sk::Quat& rotation);
    sk::Quat vehicleRotation() const;
    sk::RigidBody& body() const { return m_inStep ? *m_stepBody : m_rigidbody.deref(); }

    void applyAerodynamics(int groundedWheels);
    void updateVisibleWheels();
    float gravityY() const;
    float gameTime() const;
    bool castRay(const sk::Vec3& origin, const sk::Vec3& dir, float length, sk::RaycastHit& hit);

    sk::Transform* m_transform = nullptr;
    sk::Ref<sk::RigidBody> m_rigidbody;
    sk::Ref<GroundMaterialManager> m_groundMaterialManager;
    std::string debugText;
    std::vector<WheelData> m_wheelData;
    float m_speed = 0;
    float m_speedAngle = 0;
    bool m_usesHandbrake = false;
    BiasLerpContext m_forceBiasCtx;
    std::vector<sk::Ref<sk::Collider>> m_colliders;
    std::vector<int> m_colLayers;
    sk::WheelFrictionCurve m_colliderFriction{0, 0, 0, 0, 0};
    int m_sumImpactCount = 0;
    sk::Vec3 m_sumImpactPosition{0};
    sk::Vec3 m_sumImpactVelocity{0};
    int m_sumImpactHardness = 0;
    float m_lastImpactTime = 0;
    sk::Vec3 m_localDragPosition{0};
    sk::Vec3 m_localDragVelocity{0};
    int m_localDragHardness = 0;
    float m_lastStrongImpactTime = 0;
    PhysicMaterialKey m_lastImpactedMaterial;
    std::optional<GroundMaterial> m_impactedGroundMaterial;

    bool m_setUp = false;  // the wheel data is complete (every wheel has a collider)
    uint64_t m_raycastCount = 0;
    WheelFrame m_frame;         // the wheel being stepped
    WheelFrame m_scratchFrame;  // any other
    bool m_inStep = false;
    sk::Quat m_stepRotation{1, 0, 0, 0};
    sk::Vec3 m_stepPosition{0};
    sk::Vec3 m_stepScale{1};
    sk::RigidBody* m_stepBody = nullptr;
    // The parent chains of the visible wheels and of the wheels' own objects.
    vehicle::detail::PoseChain m_meshChain{vehicle::detail::PoseChain::Reads::FromWorld};
    mutable vehicle::detail::PoseChain m_frameChain{vehicle::detail::PoseChain::Reads::Placement};
    // While the visible wheels are placed one after another: the pose of the
    // parent last read. A wheel writes only its own mesh, a child of that
    // parent, which leaves the parent's chain as it was.
    bool m_placingWheels = false;
    const sk::SceneObject* m_placedParent = nullptr;
    const vehicle::detail::PoseChain::Pose* m_placedParentPose = nullptr;
    sk::PhysicsWorld* m_world = nullptr;
    // The wheels' handles, resolved once per step (index as m_wheelData).
    struct StepWheel {
        sk::WheelCollider* collider = nullptr;
        sk::SceneObject* object = nullptr;
    };
    std::vector<StepWheel> m_stepWheels;
    const GroundMaterialManager* m_stepManager = nullptr;
    const StepWheel* stepWheel(const WheelData& wd) const;
    // In the physics step the forces on the bus are summed and applied once:
    // their sum at the bus's position and the torque about it.
    bool m_sumForces = false;
    sk::Vec3 m_sumForce{0};
    sk::Vec3 m_sumTorque{0};
    void addBusForce(const sk::Vec3& force, const sk::Vec3& point);
    void applySummedForces();
};

template <>
inline constexpr int sk::enumCount<VehicleController::BrakeMode> = 2;
template <>
inline constexpr int sk::enumCount<VehicleController::UpdateRate> = 3;
template <>
inline constexpr int sk::enumCount<VehicleController::PositionMode> = 2;
