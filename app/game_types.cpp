#include "game_types.h"

#include "engine/registry.h"

namespace skapp {

void registerGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    sk::registerEngineTypes();
}

}  // namespace skapp
