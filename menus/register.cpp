#include "menus/register.h"

#include "engine/registry.h"

namespace menus {

void registerMenusTypes() {
}

}  // namespace menus
