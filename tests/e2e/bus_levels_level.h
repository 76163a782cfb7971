// A bus level as the game starts it: the game's types and bots, the offline
// adverts, the build list, "CurrentLevel" and "SelectedBus" as the menus leave
// them, and the level's scene.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "test_world.h"

namespace sktest {

inline constexpr int kBusLevels[] = {11, 12, 13, 14, 15, 16};

class BusLevel {
public:
    BusLevel(int level, int bus) {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        e.store().setInt("CurrentLevel", level);
        e.store().setInt("SelectedBus", bus);
        scene = "Level" + std::to_string(level);
        EXPECT_TRUE(e.scenes().switchTo(e.scenes().indexOf(scene))) << world.logText();
    }
    ~BusLevel() { ads::AdService::get().detach(); }
    BusLevel(const BusLevel&) = delete;
    BusLevel& operator=(const BusLevel&) = delete;

    TestWorld world;
    sk::Engine& e = world.engine();
    std::string scene;
};

}  // namespace sktest
