/*
 * Runs the engine's type registration and then each game folder's, at most once per process.
 */
#include "game_types.h"

#include "ballrun/register.h"
#include "effects/register.h"
#include "menus/register.h"
#include "missions/register.h"
#include "engine/registry.h"
#include "play/register.h"
#include "vehicle/register.h"

namespace skapp {

void registerGameTypes() {
    // Set before the registrations run, so a repeated call returns at once instead of registering
    // a type twice.
    static bool done = false;
    if (done) return;
    done = true;
    sk::registerEngineTypes();
    play::registerPlayTypes();
    vehicle::registerVehicleTypes();
    effects::registerEffectsTypes();
    ballrun::registerBallrunTypes();
    missions::registerMissionsTypes();
    menus::registerMenusTypes();
}

}  // namespace skapp
