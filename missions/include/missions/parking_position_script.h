// The bay of a pick-up stop. While the bus is inside its trigger volume the
// parking bar fills by the frame time; a full bar puts every bus of "Cars"
// exactly into the bay, freezes them and switches to the parking camera. The
// door button starts the passenger's walk; once the end trigger has counted
// the passenger the buses are released, the driving camera returns, the final
// stop is switched on and this bay removes itself.
//
// Scene arrangement: child 0 and the child "arrow" are guides hidden once the
// bus is parked; the child "Characters" holds the passengers, its first child
// the one who walks (a disabled PathMover, an animator with the bool "walk",
// a collider tagged "passengers"). Buses 1 to 5 take part alike, active or not.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class ParkingPositionScript : public sk::Behaviour {
    SK_TYPE(ParkingPositionScript, sk::Behaviour)
public:
    bool isInParkingPosition = false;
    bool isReadyTostartParking = false;
    sk::Ref<sk::Image> parkingImage;
    sk::ObjectRef MainCamera;
    sk::ObjectRef ParkingCamera;
    sk::Array<sk::ObjectRef> Buses;  // filled on the first frame from the children of "Cars"
    sk::ObjectRef OpenGateButton;
    static int32_t PassengerCount;  // arrivals at this stop's end trigger
    bool isPassengerIsInTheBus = false;
    sk::ObjectRef FinalPosition;

    static void describe(sk::TypeBuilder<ParkingPositionScript>& t);

    void onFirstFrame() override;
    void everyFrame() override;
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;

    void ActivateParking();
    void DoorOpenButtonClicked();
    void DriveBusAgain();
};

// The trigger at the end of a pick-up passenger's path: counts the arrival for
// ParkingPositionScript and hides the passenger, who is now on the bus.
class PassengerEndPosition : public sk::Behaviour {
    SK_TYPE(PassengerEndPosition, sk::Behaviour)
public:
    void triggerEnter(sk::Collider& other) override;
};
