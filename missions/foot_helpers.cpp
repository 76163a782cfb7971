/*
 * Reads the selected bus from the save store, falling back to bus 1.
 */
#include "foot_helpers.h"

#include "engine/save_store.h"
#include "state/keys.h"

namespace missions::foot {

int selectedBus(sk::Engine& engine) { return engine.store().getInt(state::kSelectedBus, 1); }

}  // namespace missions::foot
