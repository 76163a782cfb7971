/*
 * Registers the vehicle component types by delegating to dynamics first, then driving.
 */
#include "vehicle/register.h"

#include "vehicle/driving/register.h"
#include "vehicle/dynamics/register.h"

namespace vehicle {

void registerVehicleTypes() {
    registerDynamicsTypes();
    registerDrivingTypes();
}

}  // namespace vehicle
