// Every component type the game's scene files may name: the engine's and each
// game folder's. Called once at start-up by the executables and by tests that
// load real content.
#pragma once

namespace skapp {
void registerGameTypes();
}
