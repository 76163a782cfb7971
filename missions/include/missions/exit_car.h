// Leaving and boarding the bus. ExitCarScript (one per level) puts the
// character on foot beside the selected bus and freezes the buses; it also
// runs the traffic-stop level's closing sequence (the fine, the question
// whether to dance, the dance, the level's completion). PlayerSitInCar is the
// boarding trigger that moves with a character on foot; CarPointerScript keeps
// a pointer over the selected bus.
#pragma once

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/widgets.h"

class ExitCarScript : public sk::Behaviour {
    SK_TYPE(ExitCarScript, sk::Behaviour)
public:
    // Where the character is put when stepping out of bus 1..5: an object
    // under each bus, beside its door.
    sk::ObjectRef playerPos1, playerPos2, playerPos3, playerPos4, playerPos5;
    sk::ObjectRef player;  // the character on foot (the valet after the hand-over)
    sk::ObjectRef joystick;
    sk::Ref<sk::RigidBody> carKinematic1, carKinematic2, carKinematic3, carKinematic4, carKinematic5;
    sk::ObjectRef exitCarButton;
    sk::ObjectRef PlayerAnimator;  // the policeman on foot; its child "Harry" outlives it
    sk::ObjectRef FakePoliceMan;   // the dancer, inactive until the dance
    sk::ObjectRef MyJoystick;      // switched off at the fine position
    sk::Ref<sk::AudioSource> GPsound;
    sk::Ref<sk::AudioSource> Dancesound;
    sk::ObjectRef DanceDialog;
    sk::ObjectRef speedmeter;

    static constexpr float kDanceDialogDelay = 1;
    static constexpr float kDanceStartDelay = 1;
    static constexpr float kCompleteAfterDance = 18;
    static constexpr float kCompleteWithoutDance = 2;

    static void describe(sk::TypeBuilder<ExitCarScript>& t);
    void everyFrame() override;

    void ExitCarClicked();
    void CarKinematicFalse();
    void OkButtonclicked();
    void ShowDancingDialog();
    void DanceDialogYesButtonClicked();
    void DanceDialogNoButtonClicked();
    void InvokeGameCompleteAfterDance();
    void InvokeGameCompleteWithoutDance();
    void StartDance();
    void Gamecomplete();

private:
    void setKinematicAll(bool on);
};

class PlayerSitInCar : public sk::Behaviour {
    SK_TYPE(PlayerSitInCar, sk::Behaviour)
public:
    sk::ObjectRef player;  // the character this trigger belongs to
    sk::ObjectRef enterCarButton;
    sk::ObjectRef joystick;
    sk::ObjectRef exitButton;

    static void describe(sk::TypeBuilder<PlayerSitInCar>& t);
    void triggerEnter(sk::Collider& other) override;
    void triggerStay(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;
    void EnterButtonClicked();
};

class CarPointerScript : public sk::Behaviour {
    SK_TYPE(CarPointerScript, sk::Behaviour)
public:
    sk::ObjectRef CarsParent;
    sk::ObjectRef SelectedCar;

    static void describe(sk::TypeBuilder<CarPointerScript>& t);
    void onFirstFrame() override;
    void everyFrame() override;
};
