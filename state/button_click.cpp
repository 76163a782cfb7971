/*
 * Finds the click object by name at each call, so no reference is kept across scene loads.
 */
#include "state/button_click.h"

#include "engine/engine.h"
#include "engine/ui/widgets.h"

namespace state {

void playButtonClick(sk::Engine& engine) { engine.require("buttonclick").require<sk::AudioSource>().Play(); }

}  // namespace state
