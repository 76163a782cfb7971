// The bot "play": finishes whatever level is running. The scene and the stored
// "CurrentLevel" say which level (and a route may read "SelectedBus" for the
// bus); each level brings its route here with registerRoute. A level without a
// route is reported and the bot gives up at once, so the run cannot pass for
// a finished one.
#pragma once

#include <string>
#include <string_view>

#include "bots/player.h"

namespace sktools {

using Route = PlayerTask (*)(Player&);

// `level` is "CurrentLevel" as the level's controller reads it (default 0).
void registerRoute(std::string scene, int level, Route route);
Route findRoute(std::string_view scene, int level);

// Picks the route when the runner starts it, in the scene the run begins in.
PlayerTask playLevel(Player& p);

}  // namespace sktools
