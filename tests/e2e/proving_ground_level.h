// Proving Ground as the game starts it: the game's types and bots, the offline
// adverts, the build list and the scene. Shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "test_world.h"

namespace sktest {

class ProvingGroundLevel {
public:
    ProvingGroundLevel() {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        EXPECT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground"))) << world.logText();
    }
    ~ProvingGroundLevel() { ads::AdService::get().detach(); }
    ProvingGroundLevel(const ProvingGroundLevel&) = delete;
    ProvingGroundLevel& operator=(const ProvingGroundLevel&) = delete;

    TestWorld world;
    sk::Engine& e = world.engine();
};

}  // namespace sktest
