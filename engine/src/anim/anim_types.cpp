// Lists the animation component types for scene files.
#include "engine/anim/animator.h"
#include "engine/registry.h"

namespace sk {

void registerAnimTypes() { registerType<Animator>(); }

}  // namespace sk
