// The player's controls for one bus. The on-screen pedals, steering controls
// and buttons call the handlers below through their bindings; every physics
// step the component turns what they left into steer, throttle, brake and
// handbrake for its target controller, with the brake pedal becoming reverse
// once the bus has (nearly) stopped. It also lights the back-light flares
// while the race input is negative, pulls the chase camera in while the brake
// pedal is held, and asks the bus to reset.
//
// It sits on a bus next to its VehicleController, or once on the roster's
// object, which points `target` at the active bus.
#pragma once

#include <string>

#include "engine/engine.h"
#include "vehicle/driving/vehicle_camera_controller.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace vehicle {

struct Pedals {
    float throttle = 0;
    float brake = 0;
};

// What the controller gets for a throttle and a brake demand (both 0 to 1) at
// forward speed `speed` (m/s). With continuous forward and reverse the brake
// pedal reverses a bus slower than 0.1 m/s and the accelerator brakes a bus
// rolling backwards; otherwise a held Control key turns the brake into reverse.
Pedals forwardAndReverse(bool continuousForwardAndReverse, bool controlHeld, float speed, float throttle,
                         float brake);

}  // namespace vehicle

class VehicleStandardInput : public sk::Behaviour {
    SK_TYPE(VehicleStandardInput, sk::Behaviour)
public:
    sk::Ref<VehicleController> target;
    bool continuousForwardAndReverse = true;
    std::string steerAxis = "Horizontal";          // development editor only
    std::string throttleAndBrakeAxis = "Vertical";  // development editor only
    std::string handbrakeAxis = "Jump";            // kept for the scenes; nothing reads it
    int resetVehicleKey = 13;                      // Return
    float MyRaceInput = 0;       // -1..1: positive accelerates, negative brakes or reverses
    float MySteerInput = 0;      // nominally -1 (left) .. 1 (right)
    float myhandbrakeinput = 0;  // no control of this component writes it
    // Shared by every instance: steering follows the device tilt.
    static bool istilt;
    bool isbrakecamera = false;  // the brake pedal is held
    float cameramaxval = 0;
    float cameraminval = 0;
    bool isdrift = false;
    sk::ObjectRef drifton;   // shown while drifting is on
    sk::ObjectRef driftoff;  // kept for the scenes; unused

    static void describe(sk::TypeBuilder<VehicleStandardInput>& t);

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void everyFrame() override;
    void physicsStep() override;

    // ---- handlers of the on-screen controls ------------------------------------
    void SetRaceInput(float race);
    void brakedown();
    void brakeup();
    void SetSteerInput(float steer);
    void SetTilt();
    // The first press in a level turns drifting on (traction control off).
    void DriftButtonClicked();
    void ResetCar();

    // The chase camera's settings that the brake pedal pulls in: those of the
    // first driving camera in the scene when this component was created, or
    // null if there was none.
    CameraSmoothFollowSettings* cameradistance() const;
    bool resetPending() const { return m_doReset; }

private:
    sk::Ref<VehicleCameraController> m_chaseCamera;
    bool m_doReset = false;
};
