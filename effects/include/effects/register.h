// Lists every visual effect component type for scene files.
#pragma once

namespace effects {
void registerEffectsTypes();
}
