#include "game_types.h"

#include "effects/register.h"
#include "engine/registry.h"
#include "play/register.h"
#include "vehicle/register.h"

namespace skapp {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    sk::registerEngineTypes();
    play::registerPlayTypes();
    vehicle::registerVehicleTypes();
    effects::registerEffectsTypes();
}

}  // namespace skapp
