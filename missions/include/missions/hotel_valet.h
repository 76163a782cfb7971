// The hotel valet mission: the bay at the entrance (HotelParkingScript), the
// meeting with the valet and the key hand-over (ParkingboyScript), and the
// final parking spot that completes the level (Hotelfinallparking).
#pragma once

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/widgets.h"

class HotelParkingScript : public sk::Behaviour {
    SK_TYPE(HotelParkingScript, sk::Behaviour)
public:
    sk::Ref<sk::Image> parkingimage;
    bool isparkingtrue = false;
    sk::Ref<sk::RigidBody> car1, car2, car3, car4, car5;
    sk::ObjectRef parkingimageobject;
    sk::ObjectRef exitcarbutton;
    sk::ObjectRef hotelparkingpath;
    sk::ObjectRef hotelparkingobjectivedialouge;
    sk::ObjectRef parkingboypath;

    static void describe(sk::TypeBuilder<HotelParkingScript>& t);
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;
    void everyFrame() override;
    void PlayerParkingPostionTransform();
    void OKhotelparkingobjectivedialougeclicked();
};

class ParkingboyScript : public sk::Behaviour {
    SK_TYPE(ParkingboyScript, sk::Behaviour)
public:
    sk::ObjectRef fakeparkingboy;
    sk::ObjectRef parkingboyoriginal;
    sk::ObjectRef myplayer;
    sk::ObjectRef parkingboydialouge;
    sk::ObjectRef parkingboypath;
    sk::ObjectRef finalparkingpath;
    sk::ObjectRef arrow;
    sk::ObjectRef parkingcharacters;
    sk::ObjectRef parkingcamera;
    sk::ObjectRef maincamerahandle;
    sk::ObjectRef businessmankey;
    sk::ObjectRef valletboykey;
    sk::ObjectRef joystick;  // the walkers' joystick: off the screen during the hand-over shot; may be empty

    static constexpr float kKeyChange = 1.2f;   // seconds after the valet dialog's OK
    static constexpr float kHandOverEnd = 3;    // the hand-over camera gives way

    static void describe(sk::TypeBuilder<ParkingboyScript>& t);
    void triggerEnter(sk::Collider& other) override;
    void parkingboyokbuttonclicked();
    sk::Sequence keychange();
    void parkingboyscripthandler();
};

class Hotelfinallparking : public sk::Behaviour {
    SK_TYPE(Hotelfinallparking, sk::Behaviour)
public:
    sk::Ref<sk::Image> parkingimage;
    bool Isfinalparking = false;
    sk::ObjectRef car1, car2, car3, car4, car5;
    sk::ObjectRef car1com, car2com, car3com, car4com, car5com;  // turned while that bus stands parked

    static constexpr float kTurnPerFrame = 0.5f;  // degrees, whatever the frame time
    static constexpr float kCompleteDelay = 6;

    static void describe(sk::TypeBuilder<Hotelfinallparking>& t);
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;
    void everyFrame() override;
    void ShowgameComplete();

private:
    bool completeScheduled_ = false;
};
