#include "vehicle/register.h"

namespace vehicle {

void registerVehicleTypes() {}

}  // namespace vehicle
