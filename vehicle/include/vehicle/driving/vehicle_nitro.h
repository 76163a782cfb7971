// Nitro: while the on-screen nitro button is held, the bus gets an extra
// forward acceleration up to a speed limit, two afterburner flames show and the
// main camera's view widens; on release the flames go out and the view
// narrows back to its rest value. There is no fuel: the boost lasts as long as
// the button is held below the limit.
#pragma once

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "vehicle/driving/vehicle_camera_controller.h"

class VehicleNitro : public sk::Behaviour {
    SK_TYPE(VehicleNitro, sk::Behaviour)
public:
    // Values as stored. Only Acceleration boosts; with Impulse the button only
    // switches the flames.
    enum class Mode { Acceleration = 0, Impulse = 1 };

    Mode mode = Mode::Acceleration;
    float value = 10;        // m/s² along the bus's forward axis
    float maxVelocity = 50;  // no boost at or above this speed, m/s
    float startLook = 0;     // the main camera's rest field of view, degrees
    float EndLook = 0;       // its field of view while boosting, degrees
    // Shared by every instance: the nitro button is held.
    static bool NitroClicked;
    bool isnitrofinish = false;
    sk::ObjectRef Car1AfterBurner1;
    sk::ObjectRef Car1AfterBurner2;
    sk::ObjectRef Nitrobutton1;  // kept for the scenes; unused
    sk::Ref<VehicleCameraController> MainCameraController;
    bool isNitro = false;    // the boost is acting
    bool isambient = false;  // kept for the scenes; unused

    // How fast the view widens while boosting and narrows afterwards, degrees per second.
    static constexpr float kWidenRate = 40;
    static constexpr float kNarrowRate = 60;

    static void describe(sk::TypeBuilder<VehicleNitro>& t);

    void onCreate() override;
    void onEnable() override;
    void onFirstFrame() override;
    void physicsStep() override;

    void NitroButtonClickedDown1();
    void NitroButtonClickedUp1();

private:
    void showFlames(bool on);
    sk::Ref<sk::RigidBody> m_rigidbody;
};

template <>
inline constexpr int sk::enumCount<VehicleNitro::Mode> = 2;
