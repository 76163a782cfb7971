// Lists the vehicle dynamics component types for scene files.
#pragma once

namespace vehicle {
void registerDynamicsTypes();
}
