/*
 * Builds the numbered keys of the save store without padding or range checks: 3 gives
 * "level3stars" and "Bus3Status".
 */
#include "state/keys.h"

namespace state {

std::string levelStarsKey(int levelNumber) { return "level" + std::to_string(levelNumber) + "stars"; }
std::string busStatusKey(int busNumber) { return "Bus" + std::to_string(busNumber) + "Status"; }

}  // namespace state
