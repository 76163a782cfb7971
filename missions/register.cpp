/*
 * Enters the mission component types in the engine's type registry through a single function, one
 * call for each type.
 */
#include "missions/register.h"

#include "engine/registry.h"
#include "missions/exit_car.h"
#include "missions/fine_position.h"
#include "missions/hotel_valet.h"
#include "missions/traffic_stop.h"
#include "missions/bus_door.h"
#include "missions/checkpoint_script.h"
#include "missions/final_position_script.h"
#include "missions/follow_cameras.h"
#include "missions/parking_position_script.h"

namespace missions {

// Types are entered one by one even when they share a source file: TrafficStop does not bring
// carsstop with it, nor ParkingPositionScript PassengerEndPosition. A new component type therefore
// needs a line of its own here and its header included above.
void registerMissionsTypes() {
    sk::registerType<HotelParkingScript>();
    sk::registerType<ParkingboyScript>();
    sk::registerType<Hotelfinallparking>();
    sk::registerType<TrafficStop>();
    sk::registerType<carsstop>();
    sk::registerType<ChallanPositionScript>();
    sk::registerType<EnableTrafficColliders>();
    sk::registerType<ExitCarScript>();
    sk::registerType<PlayerSitInCar>();
    sk::registerType<CarPointerScript>();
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
