/*
 * Hands the menu behaviours, the bus selection's two included, to the engine's type registry in a
 * single call. A new menu behaviour needs its own line here and a describe that lists its fields
 * and operations.
 */
#include "menus/register.h"

#include "engine/registry.h"
#include "menus/bus_selection.h"
#include "menus/environment_handler.h"
#include "menus/level_selection.h"
#include "menus/loading_screen.h"
#include "menus/main_menu_animation.h"
#include "menus/main_menu_script.h"
#include "menus/mode_selection.h"
#include "menus/splash_logo.h"

namespace menus {

void registerMenusTypes() {
    sk::registerType<BusSelectionScriptNew>();
    sk::registerType<BusRotation>();
    sk::registerType<LevelSelectionScript>();
    sk::registerType<LevelSelectionScriptScroll>();
    sk::registerType<logo>();
    sk::registerType<MainMenuScriptNew>();
    sk::registerType<MainMenuAnimationScript>();
    sk::registerType<ModeSelectionScript>();
    sk::registerType<EnvironmentHandler>();
    sk::registerType<LoadingScreen>();
}

}  // namespace menus
