/*
 * Parks the bus at the final stop and ends the level. The trigger callbacks set
 * isInParkingPosition, and everyFrame fills the bar while it holds. A full bar runs
 * ActivateParking, which freezes the buses, switches cameras and schedules the door by name. The
 * walker's arrival comes back through the static PassengerCount: the end trigger raises it and
 * everyFrame polls it, so the two scripts need no reference to each other.
 */
#include "missions/final_position_script.h"

#include "bay_steps.h"
#include "engine/physics/collider.h"
#include "missions/bus_door.h"
#include "play/gameplay_script.h"

int32_t FinalPositionScript::PassengerCount = 0;

void FinalPositionScript::describe(sk::TypeBuilder<FinalPositionScript>& t) {
    t.field("isInParkingPosition", &FinalPositionScript::isInParkingPosition)
        .field("isReadyTostartParking", &FinalPositionScript::isReadyTostartParking)
        .field("parkingImage", &FinalPositionScript::parkingImage)
        .field("MainCamera", &FinalPositionScript::MainCamera)
        .field("ParkingCamera", &FinalPositionScript::ParkingCamera)
        .field("Buses", &FinalPositionScript::Buses)
        .field("isPassengerIsInTheBus", &FinalPositionScript::isPassengerIsInTheBus)
        .field("Characters", &FinalPositionScript::Characters);
    // callLater finds DoorOpenButtonClicked by the name given here, so the two strings must stay
    // equal.
    t.op("ActivateParking", &FinalPositionScript::ActivateParking)
        .op("DoorOpenButtonClicked", &FinalPositionScript::DoorOpenButtonClicked)
        .op("DriveBusAgain", &FinalPositionScript::DriveBusAgain);
}

void FinalPositionScript::onFirstFrame() {
    missions::bay::takeBuses(engine(), Buses);
    // A static outlives the scene; without this reset, an arrival counted in an earlier run would
    // complete the level at once.
    PassengerCount = 0;
    isPassengerIsInTheBus = false;
    isInParkingPosition = false;
    isReadyTostartParking = false;
}

void FinalPositionScript::triggerEnter(sk::Collider& other) {
    if (missions::bay::isPlayer(other)) missions::bay::enter(isInParkingPosition, parkingImage);
}

void FinalPositionScript::triggerLeave(sk::Collider& other) {
    if (missions::bay::isPlayer(other)) missions::bay::leave(isInParkingPosition, parkingImage);
}

void FinalPositionScript::everyFrame() {
    if (isInParkingPosition && missions::bay::fill(parkingImage, isReadyTostartParking, deltaTime()))
        ActivateParking();
    // DriveBusAgain sets isPassengerIsInTheBus first, so this passes once although the count stays
    // at 1 on later frames.
    if (PassengerCount == 1 && !isPassengerIsInTheBus) DriveBusAgain();
}

void FinalPositionScript::ActivateParking() {
    parkingImage->setFillAmount(0);
    isReadyTostartParking = true;
    missions::bay::placeAndFreeze(transform(), Buses);
    MainCamera->setActive(false);
    ParkingCamera->setActive(true);
    // A missing arrow throws after the cameras have switched but before callLater, so the door
    // would never open and the level could not finish.
    sk::SceneObject* arrow = object().findChild("arrow");
    if (!arrow) throw sk::MissingReference("'" + object().name() + "' has no child 'arrow'");
    arrow->setActive(false);
    object().child(0).setActive(false);
    callLater("DoorOpenButtonClicked", kDoorDelay);
}

void FinalPositionScript::DoorOpenButtonClicked() {
    Characters->setActive(true);
    // The passengers step out of an open door: the final stop has no door
    // button, so the door opens here, with the walk.
    missions::setDrivenBusDoor(engine(), true);
    missions::bay::startWalk(object());
}

// Despite the name, nothing drives on here: the arrival of the passenger completes the level.
void FinalPositionScript::DriveBusAgain() {
    isPassengerIsInTheBus = true;
    engine().requireOfType<GameplayScript>().ShowGameComplete();
}

void PassengerEndPositionFinalPosition::triggerEnter(sk::Collider& other) {
    if (!other.object().compareTag("passengers")) return;
    ++FinalPositionScript::PassengerCount;
    other.object().setActive(false);
}
