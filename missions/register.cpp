#include "missions/register.h"

#include "engine/registry.h"

namespace missions {

void registerMissionsTypes() {
}

}  // namespace missions
