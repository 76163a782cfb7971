// Lists every vehicle component type for scene files.
#pragma once

namespace vehicle {
void registerVehicleTypes();
}
