#include "bots/routes/bus_routes.h"

#include <algorithm>
#include <string>

#include "bots/play_bot.h"
#include "bots/routes/bus_route_data.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/keys.h"

namespace sktools {

namespace {

// The garage's buses differ in length and weight; the longer ones take the
// bends a little slower.
DriveStyle styleFor(int bus) {
    DriveStyle s;
    if (bus == 4 || bus == 5) s.lateralAccel = 2.0f;
    return s;
}

PlayerTask driveThisLevel(Player& p) {
    sk::Engine& e = p.engine();
    const std::string scene = e.scenes().activeName();
    const int bus = e.store().getInt(state::kSelectedBus, 1);
    for (const busroutes::LevelRoute& r : busroutes::kRoutes)
        if (scene == r.scene)
            return driveBusLevel(p, std::vector<RoutePoint>(r.points, r.points + r.count), styleFor(bus));
    return driveBusLevel(p, {}, styleFor(bus));
}

}  // namespace

void registerBusRoutes() {
    for (const busroutes::LevelRoute& r : busroutes::kRoutes) registerRoute(r.scene, r.level, &driveThisLevel);
}

}  // namespace sktools
