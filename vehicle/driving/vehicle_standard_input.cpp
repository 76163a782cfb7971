/*
 * Turns keyboard axes, on-screen pedals, a steering wheel or device tilt into the steering and
 * pedals of the target bus. The button and wheel calls mostly just store values; physicsStep picks
 * the source, limits the values, lets forwardAndReverse settle the direction and writes the result
 * to the controller. everyFrame does the rest: it moves the chase camera with the brake, refreshes
 * the tilt and notes the reset key for the next physics step.
 */
#include "vehicle/driving/vehicle_standard_input.h"

#include "engine/input.h"
#include "engine/platform.h"
#include "engine/visual/lens_flare.h"
#include "state/shared_statics.h"

// Static, so switching tilt on or off applies to every instance of this input.
bool VehicleStandardInput::istilt = false;

namespace {

// Tests the lower limit first, so a NaN passes through as it always has.
float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// How fast the chase camera moves in and out with the brake pedal, m/s.
constexpr float kPullInSpeed = 0.6f;

}  // namespace

namespace vehicle {

// Turns two pedals from 0 to 1 into throttle and brake, where a negative throttle drives
// backwards. v is the signed speed, positive when moving forwards.
Pedals forwardAndReverse(bool continuous, bool controlHeld, float v, float throttle, float brake) {
    if (!continuous) {
        // In this mode Control selects reverse: the brake pedal becomes the backward throttle and
        // the accelerator is ignored.
        if (controlHeld) return {-brake, 0};
        return {throttle, brake};
    }
    // At speed 5 a full brake gives {0, 1}; once the speed is down to 0.05 the same pedal gives
    // {-1, 0} and the bus backs up.
    if (v > 0.1f) return {throttle, brake};
    // Tested before the throttle, so with both pedals pressed at a standstill the bus reverses. It
    // also covers a bus already rolling back.
    if (brake > 0.1f) return {-brake, 0};  // (nearly) stopped: the brake pedal reverses
    if (throttle <= 0.1f) return {0, 0};
    // At speed -3 a full accelerator gives {0, 1}, and from -0.1 upwards {1, 0}.
    if (v < -0.1f) return {0, throttle};  // the accelerator first stops the backward roll
    return {throttle, 0};
}

}  // namespace vehicle

void VehicleStandardInput::describe(sk::TypeBuilder<VehicleStandardInput>& t) {
    t.field("target", &VehicleStandardInput::target)
        .field("continuousForwardAndReverse", &VehicleStandardInput::continuousForwardAndReverse)
        .field("steerAxis", &VehicleStandardInput::steerAxis)
        .field("throttleAndBrakeAxis", &VehicleStandardInput::throttleAndBrakeAxis)
        .field("handbrakeAxis", &VehicleStandardInput::handbrakeAxis)
        .field("resetVehicleKey", &VehicleStandardInput::resetVehicleKey)
        .field("MyRaceInput", &VehicleStandardInput::MyRaceInput)
        .field("MySteerInput", &VehicleStandardInput::MySteerInput)
        .field("myhandbrakeinput", &VehicleStandardInput::myhandbrakeinput)
        .field("isbrakecamera", &VehicleStandardInput::isbrakecamera)
        .field("cameramaxval", &VehicleStandardInput::cameramaxval)
        .field("cameraminval", &VehicleStandardInput::cameraminval)
        .field("isdrift", &VehicleStandardInput::isdrift)
        .field("drifton", &VehicleStandardInput::drifton)
        .field("driftoff", &VehicleStandardInput::driftoff);
    // SteeringWheel sends its message to SetSteerInput by this string, so a rename must change
    // both places.
    t.op("SetRaceInput", &VehicleStandardInput::SetRaceInput)
        .op("brakedown", &VehicleStandardInput::brakedown)
        .op("brakeup", &VehicleStandardInput::brakeup)
        .op("SetSteerInput", &VehicleStandardInput::SetSteerInput)
        .op("SetTilt", &VehicleStandardInput::SetTilt)
        .op("DriftButtonClicked", &VehicleStandardInput::DriftButtonClicked)
        .op("ResetCar", &VehicleStandardInput::ResetCar);
}

CameraSmoothFollowSettings* VehicleStandardInput::cameradistance() const {
    VehicleCameraController* cam = m_chaseCamera.get();
    return cam ? &cam->smoothFollowSettings : nullptr;
}

void VehicleStandardInput::onCreate() {
    // The settings object itself, not a copy: what the pedal does here moves the camera.
    m_chaseCamera = engine().findOfType<VehicleCameraController>();
}

void VehicleStandardInput::onEnable() {
    // A target already set, by the scene or the vehicle manager, is kept; otherwise the controller
    // on the same object is used.
    if (!target.get()) target = get<VehicleController>();
}

void VehicleStandardInput::onFirstFrame() {
    // A static outlives the objects of a level, so tilt from an earlier level has to be cleared
    // here.
    istilt = false;
    MyRaceInput = 0;
    MySteerInput = 0;
    myhandbrakeinput = 0;
    isbrakecamera = false;
    // True means that the next press of the drift button turns drifting on.
    isdrift = true;
}

void VehicleStandardInput::everyFrame() {
    CameraSmoothFollowSettings* settings = cameradistance();
    if (!settings) throw sk::MissingReference("no VehicleCameraController in the scene for the camera pull-in");
    const float dt = deltaTime();
    float& distance = settings->distance;
    // While the brake is held the camera closes in at 0.6 a second down to cameraminval, and on
    // release it backs off to cameramaxval. The lower limit applies in both cases, the upper one
    // only without the brake.
    if (isbrakecamera) distance -= kPullInSpeed * dt;
    if (distance < cameraminval) distance = cameraminval;
    if (!isbrakecamera) {
        distance += kPullInSpeed * dt;
        if (distance > cameramaxval) distance = cameramaxval;
    }

    const sk::Input& in = engine().input();
    if (istilt) MySteerInput = in.acceleration().x;
    // A key press shows for a single frame, which may have no physics step, so it is kept in a
    // flag until one runs.
    if (target.get() && in.keyDown(resetVehicleKey)) m_doReset = true;
}

void VehicleStandardInput::physicsStep() {
    VehicleController* bus = target.get();
    // Without a target a pending reset stays pending.
    if (!bus) return;

    const sk::Input& in = engine().input();
    float steer = 0, throttle = 0, brake = 0;
    float handbrake = myhandbrakeinput;
    if (engine().platform().kind() == sk::PlatformKind::Editor) {
        // The editor's keyboard path: the on-screen pedals are ignored here.
        steer = clampTo(in.axis(steerAxis), -1, 1);
        // One axis carries both pedals: 0.7 is throttle 0.7 and no brake, -0.4 is brake 0.4 and no
        // throttle. MyRaceInput below works the same way.
        const float pedal = in.axis(throttleAndBrakeAxis);
        throttle = clampTo(pedal, 0, 1);
        brake = clampTo(-pedal, 0, 1);
    } else {
        throttle = clampTo(MyRaceInput, 0, 1);
        brake = clampTo(-MyRaceInput, 0, 1);
        steer = clampTo(MySteerInput, -1, 1);
    }
    // Placed after both input paths so that it overrides either one. The pedals keep their values.
    if (state::StuntFinalPositionStatics::isOver) {
        steer = -1;
        handbrake = 1;
    }

    const bool controlHeld = in.keyHeld(sk::key::kRightControl) || in.keyHeld(sk::key::kLeftControl);
    const vehicle::Pedals p =
        vehicle::forwardAndReverse(continuousForwardAndReverse, controlHeld, bus->speed(), throttle, brake);

    bus->steerInput = steer;
    bus->throttleInput = p.throttle;
    bus->brakeInput = p.brake;
    bus->handbrakeInput = handbrake;

    // Cleared after use, so several requests between two steps cause one reset.
    if (m_doReset) {
        bus->ResetVehicle();
        m_doReset = false;
    }
}

void VehicleStandardInput::SetRaceInput(float race) {
    MyRaceInput = race;
    // The back lights glow while braking or reversing, on buses that have them.
    VehicleController* bus = target.get();
    if (!bus) return;
    sk::SceneObject* flare = bus->object().findChild("body/BackLightFlare");
    if (!flare || flare->childCount() == 0) return;
    sk::LensFlare* outer = flare->get<sk::LensFlare>();
    sk::LensFlare* inner = flare->child(0).get<sk::LensFlare>();
    if (!outer || !inner) return;
    outer->setEnabled(race < 0);
    inner->setEnabled(race < 0);
}

// Stores a full brake. With continuousForwardAndReverse on, holding it once the bus has stopped
// drives it backwards.
void VehicleStandardInput::brakedown() {
    MyRaceInput = -1;
    isbrakecamera = true;
}

void VehicleStandardInput::brakeup() {
    MyRaceInput = 0;
    isbrakecamera = false;
}

void VehicleStandardInput::SetSteerInput(float steer) {
    // Without this, everyFrame would overwrite the given value with the tilt.
    istilt = false;
    MySteerInput = steer;
}

void VehicleStandardInput::SetTilt() {
    istilt = true;
    // Read at once, so a physics step before the next everyFrame already steers by the tilt.
    MySteerInput = engine().input().acceleration().x;
}

void VehicleStandardInput::DriftButtonClicked() {
    sk::SceneObject& indicator = drifton.deref();
    // isdrift holds what the next press will do, not the present state, which is why it flips at
    // the end.
    if (isdrift) {
        indicator.setActive(true);
        engine().requireOfType<VehicleController>().tcEnabled = false;
    } else {
        indicator.setActive(false);
        engine().requireOfType<VehicleController>().tcEnabled = true;
    }
    isdrift = !isdrift;
}

// Only raises the flag; physicsStep carries out the reset after it has written the inputs.
void VehicleStandardInput::ResetCar() { m_doReset = true; }
