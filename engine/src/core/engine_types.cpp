// Lists the engine's own component types for scene files.
#include "engine/registry.h"
#include "engine/ui/button.h"

namespace sk {

void registerEngineTypes() {
    registerUiTypes();
}

}  // namespace sk
