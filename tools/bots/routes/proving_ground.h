// The route of Proving Ground's level (level 0): up the avenue to the finish bay.
#pragma once

namespace sktools {

// Registers the route with the "play" bot (play_bot.h).
void registerProvingGroundRoute();

}  // namespace sktools
