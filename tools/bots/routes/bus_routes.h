// The scripted players of the bus levels: each level's route through the
// city, driven with the bus chosen in the garage.
#pragma once

namespace sktools {
// Registers the route of every bus level with the "play" bot.
void registerBusRoutes();
}  // namespace sktools
