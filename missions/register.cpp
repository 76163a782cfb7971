#include "missions/register.h"

#include "engine/registry.h"
#include "missions/bus_door.h"
#include "missions/checkpoint_script.h"
#include "missions/final_position_script.h"
#include "missions/follow_cameras.h"
#include "missions/parking_position_script.h"

namespace missions {

void registerMissionsTypes() {
    sk::registerType<ParkingPositionScript>();
    sk::registerType<PassengerEndPosition>();
    sk::registerType<FinalPositionScript>();
    sk::registerType<PassengerEndPositionFinalPosition>();
    sk::registerType<BusDoor>();
    sk::registerType<CheckPointScript>();
    sk::registerType<Cameracontroller>();
    sk::registerType<smoothcamera>();
}

}  // namespace missions
