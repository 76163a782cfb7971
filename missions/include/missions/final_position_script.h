// The bay of the final stop. It fills and parks like the pick-up bay; 1.5 s
// after parking the door opens by itself (DoorOpenButtonClicked by name), the
// passengers appear and one walks off; its arrival at the end trigger
// completes the level. The buses stay frozen and the parking camera on.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class FinalPositionScript : public sk::Behaviour {
    SK_TYPE(FinalPositionScript, sk::Behaviour)
public:
    bool isInParkingPosition = false;
    bool isReadyTostartParking = false;
    sk::Ref<sk::Image> parkingImage;
    sk::ObjectRef MainCamera;
    sk::ObjectRef ParkingCamera;
    sk::Array<sk::ObjectRef> Buses;
    static int32_t PassengerCount;  // arrivals at the final stop's end trigger
    bool isPassengerIsInTheBus = false;
    sk::ObjectRef Characters;  // the passengers who leave the bus; inactive until the door opens

    static constexpr float kDoorDelay = 1.5f;

    static void describe(sk::TypeBuilder<FinalPositionScript>& t);

    void onFirstFrame() override;
    void everyFrame() override;
    void triggerEnter(sk::Collider& other) override;
    void triggerLeave(sk::Collider& other) override;

    void ActivateParking();
    void DoorOpenButtonClicked();
    void DriveBusAgain();
};

// The trigger at the end of the leaving passenger's path: counts for FinalPositionScript.
class PassengerEndPositionFinalPosition : public sk::Behaviour {
    SK_TYPE(PassengerEndPositionFinalPosition, sk::Behaviour)
public:
    void triggerEnter(sk::Collider& other) override;
};
