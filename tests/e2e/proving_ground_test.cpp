// The test level played headless from its scene file, as a player would.
#include <gtest/gtest.h>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "play/gameplay_script.h"
#include "test_world.h"

namespace {

struct ProvingGround : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    void SetUp() override {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        ASSERT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground"))) << world.logText();
    }
    void TearDown() override { ads::AdService::get().detach(); }
};

TEST_F(ProvingGround, TheClockRunsOutTheFailureScreenShowsAndHomeIsNotBuiltYet) {
    sktools::BotRunner bot(e, sktools::findBot("timeout"));
    e.runFrames(2);
    auto* g = e.findOfType<GameplayScript>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->currentTime, 90) << "a fresh install plays the first entry of the level table";
    EXPECT_EQ(g->leveltext->text, "Level 1");
    EXPECT_FALSE(e.find("Canvas/Hud/PauseButton")) << "game buttons wait for OK";
    for (int i = 0; i < 60 * 100 && !bot.finished(); ++i) e.frame(1.0f / 60);
    EXPECT_TRUE(bot.finished());
    EXPECT_FALSE(world.logged("bot: gave up waiting")) << world.logText();
    EXPECT_TRUE(world.logged("cannot load scene 'MainMenu 1': it is not in the build list"));
    EXPECT_EQ(e.scenes().activeName(), "Proving Ground");
    EXPECT_NE(e.find("Canvas/LevelFail"), nullptr) << "the level keeps running on its failure screen";
    EXPECT_TRUE(GameplayScript::isGameComplete);
    e.runFrames(60 * 20);
    EXPECT_TRUE(world.logged("Closed rewarded from: Skarrowdelve House Ads -> Completed True"));
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

}  // namespace
