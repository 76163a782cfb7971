// The scripted players of the on-foot bus levels: the traffic stops (catch a
// car, pull it over, walk to its window, fine, dance or not) and the hotel
// valet (stop at the door, walk the keys to the valet, walk the valet back,
// park the bus), with the bus chosen in the garage.
#pragma once

namespace sktools {
// Registers the plan of every on-foot level with the "play" bot.
void registerFootRoutes();
}  // namespace sktools
