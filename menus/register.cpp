#include "menus/register.h"

#include "engine/registry.h"
#include "menus/bus_selection.h"
#include "menus/level_selection.h"

namespace menus {

void registerMenusTypes() {
    sk::registerType<BusSelectionScriptNew>();
    sk::registerType<BusRotation>();
    sk::registerType<LevelSelectionScript>();
    sk::registerType<LevelSelectionScriptScroll>();
}

}  // namespace menus
