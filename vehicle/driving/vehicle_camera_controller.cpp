/*
 * Drives one camera through four views of a target: a damped chase, two copied poses and a mouse
 * orbit. Enabling it seeds the orbit angles and the chase memory; after each frame it handles the
 * camera key, resets the chase if the mode has changed, and runs the view for that mode. The
 * target and the settings are also written from outside, by the vehicle manager and by the brake
 * pedal, so the views read them afresh each time.
 */
#include "vehicle/driving/vehicle_camera_controller.h"

#include <algorithm>

#include "engine/input.h"
#include "vehicle/driving/chase_follow.h"

using sk::Vec3;

namespace {
// Tests the lower limit first, then the upper, so that a scene with the limits
// swapped gets a defined value (std::clamp would be undefined there).
float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void VehicleCameraController::describe(sk::TypeBuilder<VehicleCameraController>& t) {
    t.field("mode", &VehicleCameraController::mode)
        .field("target", &VehicleCameraController::target)
        .field("targetFixedPosition", &VehicleCameraController::targetFixedPosition)
        .field("targetfrontPOS", &VehicleCameraController::targetfrontPOS)
        .field("changeCameraKey", &VehicleCameraController::changeCameraKey)
        .field("orbitSettings", &VehicleCameraController::orbitSettings)
        .field("smoothFollowSettings", &VehicleCameraController::smoothFollowSettings);
    t.op("CameraButtonClicked", &VehicleCameraController::CameraButtonClicked)
        .op("ResetCamera", &VehicleCameraController::ResetCamera)
        .op("ResetSmoothFollow", &VehicleCameraController::ResetSmoothFollow)
        .op("InitializeMouseOrbit", &VehicleCameraController::InitializeMouseOrbit)
        .op("DoFixedCamera", &VehicleCameraController::DoFixedCamera)
        .op("DoSmoothFollow", &VehicleCameraController::DoSmoothFollow)
        .op("DoMouseOrbit", &VehicleCameraController::DoMouseOrbit)
        .op("DoFrontCamera", &VehicleCameraController::DoFrontCamera);
}

void VehicleCameraController::onEnable() {
    InitializeMouseOrbit();
    ResetSmoothFollow();
}

// Starts the orbit from the camera's present angles and the wanted distance, so the smoothing has
// nothing to catch up at first. Sideways mouse movement turns about the y axis, which is why x
// takes angles.y and y takes angles.x.
void VehicleCameraController::InitializeMouseOrbit() {
    const Vec3 angles = transform().eulerAngles();
    m_orbitDistance = orbitSettings.distance;
    m_orbitX = angles.y;
    m_orbitY = angles.x;
}

void VehicleCameraController::ResetSmoothFollow() {
    // The braces hand over the three chase members to be rewritten. Without a target they keep
    // their values, and DoSmoothFollow does nothing either.
    if (sk::SceneObject* t = target.get())
        vehicle::resetChase(t->transform(), {m_smoothLastPos, m_smoothVelocity, m_smoothTargetAngle});
}

// The button goes from follow to fixed, front, orbit and back to follow, unlike the key in
// afterFrame. The default brings a value that no view handles back to follow.
void VehicleCameraController::CameraButtonClicked() {
    switch (mode) {
        case Mode::SmoothFollow: mode = Mode::Fixed; break;
        case Mode::Fixed: mode = Mode::Front; break;
        case Mode::Front: mode = Mode::MouseOrbit; break;
        case Mode::MouseOrbit: mode = Mode::SmoothFollow; break;
        default: mode = Mode::SmoothFollow; break;
    }
}

void VehicleCameraController::afterFrame() {
    if (engine().input().keyDown(changeCameraKey)) {
        // The key walks the values in stored order, so from Front it reaches a
        // value that no view handles (the camera then stays where it is).
        mode = mode == Mode::MouseOrbit ? Mode::SmoothFollow : static_cast<Mode>(static_cast<int>(mode) + 1);
    }
    // Comparing with the last mode catches a change from the key, the button or other code alike.
    // The reset has to precede the view: a bus that had moved 200 units since the chase last ran
    // would, at a frame time of 0.02, seem to travel at 10000 units a second.
    if (mode != m_prevMode) {
        ResetSmoothFollow();
        m_prevMode = mode;
    }
    switch (mode) {
        case Mode::Fixed: DoFixedCamera(); break;
        case Mode::SmoothFollow: DoSmoothFollow(); break;
        case Mode::MouseOrbit: DoMouseOrbit(); break;
        case Mode::Front: DoFrontCamera(); break;
        default: break;
    }
}

// Uses the given pose, or the target's own when that is unset; with neither, the camera stays put.
void VehicleCameraController::placeAt(const sk::ObjectRef& pose) {
    sk::SceneObject* t = pose.get();
    if (!t) t = target.get();
    if (!t) return;
    transform().setPositionAndRotation(t->transform().position(), t->transform().rotation());
}

void VehicleCameraController::DoFixedCamera() { placeAt(targetFixedPosition); }

void VehicleCameraController::DoFrontCamera() { placeAt(targetfrontPOS); }

void VehicleCameraController::DoSmoothFollow() {
    sk::SceneObject* t = target.get();
    if (!t) return;
    const CameraSmoothFollowSettings& s = smoothFollowSettings;
    // The braces fill ChaseTuning by position, so the order here must follow its fields.
    const vehicle::ChaseTuning tuning{s.distance,        s.height,         s.heightDamping,
                                      s.rotationDamping, s.followVelocity, s.velocityDamping};
    sk::Transform& cam = transform();
    const Vec3 targetPos = vehicle::chaseFollow(cam, t->transform(),
                                                {m_smoothLastPos, m_smoothVelocity, m_smoothTargetAngle}, tuning,
                                                deltaTime());
    // Placing the camera moves the target only if the target hangs under it.
    const Vec3 aim = t->isChildOf(object()) ? t->transform().position() : targetPos;
    cam.lookAt(aim + Vec3(0, s.height * s.viewHeightRatio, 0));
}

void VehicleCameraController::DoMouseOrbit() {
    sk::SceneObject* t = target.get();
    if (!t) return;
    // A reference, so scrolling changes the stored setting and the chosen distance outlasts a
    // change of view.
    CameraOrbitSettings& o = orbitSettings;
    const sk::Input& in = engine().input();
    const float dt = deltaTime();

    m_orbitX += in.axis("Mouse X") * o.horizontalSpeed;
    m_orbitY -= in.axis("Mouse Y") * o.verticalSpeed;
    o.distance -= in.scroll() * o.distanceSpeed;

    // Limits come before the smoothing, so the smoothed distance heads for a value already within
    // range.
    m_orbitY = clampTo(m_orbitY, o.minVerticalAngle, o.maxVerticalAngle);
    o.distance = clampTo(o.distance, o.minDistance, o.maxDistance);

    // Going from 10 to 6 with a damping of 4 and a frame of 0.05 covers a fifth of the way, to
    // 9.2.
    m_orbitDistance = sk::lerp(m_orbitDistance, o.distance, sk::clamp01(o.distanceDamping * dt));

    sk::Transform& cam = transform();
    const sk::Quat rot =
        sk::slerp(cam.rotation(), sk::quatFromEuler(Vec3(m_orbitY, m_orbitX, 0)), std::min(o.orbitDamping * dt, 1.0f));
    // The offset uses the smoothed rotation, not the wanted one, so the camera keeps facing the
    // target while it is still turning.
    cam.setPositionAndRotation(t->transform().position() + rot * Vec3(0, 0, -m_orbitDistance), rot);
}
