/*
 * Keeps a table of scripts keyed by scene name and level number, and picks one from the active
 * scene and the stored level when a bot starts.
 */
#include "bots/play_bot.h"

#include <map>
#include <utility>

#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/keys.h"

namespace sktools {

namespace {

std::map<std::pair<std::string, int>, Route, std::less<>>& routes() {
    static std::map<std::pair<std::string, int>, Route, std::less<>> r;
    return r;
}

// Waits on a condition that is never true with no time allowed, so the first check marks the
// player as timed out and the runner reports that it gave up.
PlayerTask noRoute(Player& p) {
    co_await p.waitUntil([] { return false; }, 0);
}

}  // namespace

void registerRoute(std::string scene, int level, Route route) { routes()[{std::move(scene), level}] = route; }

Route findRoute(std::string_view scene, int level) {
    auto it = routes().find(std::make_pair(std::string(scene), level));
    return it == routes().end() ? nullptr : it->second;
}

PlayerTask playLevel(Player& p) {
    sk::Engine& e = p.engine();
    const std::string& scene = e.scenes().activeName();
    const int level = e.store().getInt(state::kCurrentLevel, state::kCurrentLevelDefaultSetUp);
    if (Route r = findRoute(scene, level)) return r(p);
    sk::log().print("play: no route known for scene ", scene, " level ", level);
    return noRoute(p);
}

}  // namespace sktools
