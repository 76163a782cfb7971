/*
 * Builds a route's scene name from its number; 1 gives the same name as kSceneLevel1.
 */
#include "state/scenes.h"

namespace state {

std::string levelSceneName(int n) { return "Level" + std::to_string(n); }

}  // namespace state
