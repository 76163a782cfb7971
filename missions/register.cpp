#include "missions/register.h"

#include "engine/registry.h"
#include "missions/exit_car.h"
#include "missions/fine_position.h"
#include "missions/hotel_valet.h"
#include "missions/traffic_stop.h"

namespace missions {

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
}

}  // namespace missions
