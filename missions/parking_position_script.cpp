/*
 * Runs one parking stop of the bus mission, from driving into the bay to leaving it. The trigger
 * callbacks keep isInParkingPosition, and while it is set everyFrame lets the bay helper work on
 * the parking image until it reports true, which leads to ActivateParking. That switches to the
 * parking camera and offers the gate button, whose click starts the walk. PassengerEndPosition
 * counts an arriving passenger in the static PassengerCount, and everyFrame reads that count to
 * call DriveBusAgain.
 */
#include "missions/parking_position_script.h"

#include "bay_steps.h"
#include "engine/physics/collider.h"

int32_t ParkingPositionScript::PassengerCount = 0;

void ParkingPositionScript::describe(sk::TypeBuilder<ParkingPositionScript>& t) {
    t.field("isInParkingPosition", &ParkingPositionScript::isInParkingPosition)
        .field("isReadyTostartParking", &ParkingPositionScript::isReadyTostartParking)
        .field("parkingImage", &ParkingPositionScript::parkingImage)
        .field("MainCamera", &ParkingPositionScript::MainCamera)
        .field("ParkingCamera", &ParkingPositionScript::ParkingCamera)
        .field("Buses", &ParkingPositionScript::Buses)
        .field("OpenGateButton", &ParkingPositionScript::OpenGateButton)
        .field("isPassengerIsInTheBus", &ParkingPositionScript::isPassengerIsInTheBus)
        .field("FinalPosition", &ParkingPositionScript::FinalPosition);
    t.op("ActivateParking", &ParkingPositionScript::ActivateParking)
        .op("DoorOpenButtonClicked", &ParkingPositionScript::DoorOpenButtonClicked)
        .op("DriveBusAgain", &ParkingPositionScript::DriveBusAgain);
}

void ParkingPositionScript::onFirstFrame() {
    missions::bay::takeBuses(engine(), Buses);
    // The count is static and outlives a scene. A 1 left from an earlier stop would make
    // everyFrame call DriveBusAgain straight away.
    PassengerCount = 0;
    isPassengerIsInTheBus = false;
    isInParkingPosition = false;
    isReadyTostartParking = false;
}

void ParkingPositionScript::triggerEnter(sk::Collider& other) {
    if (missions::bay::isPlayer(other)) missions::bay::enter(isInParkingPosition, parkingImage);
}

void ParkingPositionScript::triggerLeave(sk::Collider& other) {
    if (missions::bay::isPlayer(other)) missions::bay::leave(isInParkingPosition, parkingImage);
}

void ParkingPositionScript::everyFrame() {
    if (isInParkingPosition && missions::bay::fill(parkingImage, isReadyTostartParking, deltaTime()))
        ActivateParking();
    // An arrival raises the count from 0 to 1 and this test then passes. DriveBusAgain sets the
    // flag first, so the count staying at 1 does not start it again.
    if (PassengerCount == 1 && !isPassengerIsInTheBus) DriveBusAgain();
}

void ParkingPositionScript::ActivateParking() {
    parkingImage->setFillAmount(0);
    isReadyTostartParking = true;
    missions::bay::placeAndFreeze(transform(), Buses);
    MainCamera->setActive(false);
    ParkingCamera->setActive(true);
    OpenGateButton->setActive(true);
    object().child(0).setActive(false);
    // The child above is picked by index and this one by name, so reordering the children changes
    // what is hidden there but not here.
    sk::SceneObject* arrow = object().findChild("arrow");
    if (!arrow) throw sk::MissingReference("'" + object().name() + "' has no child 'arrow'");
    arrow->setActive(false);
}

void ParkingPositionScript::DoorOpenButtonClicked() {
    missions::bay::startWalk(object());
    OpenGateButton->setActive(false);
}

void ParkingPositionScript::DriveBusAgain() {
    isPassengerIsInTheBus = true;
    MainCamera->setActive(true);
    ParkingCamera->setActive(false);
    missions::bay::release(Buses);
    FinalPosition->setActive(true);
    // Comes last because the steps above still work through this script's fields.
    engine().destroy(object());
}

void PassengerEndPosition::triggerEnter(sk::Collider& other) {
    if (!other.object().compareTag("passengers")) return;
    ++ParkingPositionScript::PassengerCount;
    other.object().setActive(false);
}
