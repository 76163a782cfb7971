// Lists the driving component types (input, steering wheel, roster, cameras,
// nitro, meters) for scene files.
#pragma once

namespace vehicle {
void registerDrivingTypes();
}
