#include "game_types.h"

#include "engine/registry.h"
#include "play/register.h"

namespace skapp {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    sk::registerEngineTypes();
    play::registerPlayTypes();
}

}  // namespace skapp
