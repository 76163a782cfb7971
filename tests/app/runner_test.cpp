// The headless run on the test level, in-process, with bots that end the level
// the ways a level can end, to see where the run stops and what it reports.
#include <gtest/gtest.h>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "headless_run.h"
#include "play/gameplay_script.h"
#include "play/level_result.h"
#include "test_world.h"

namespace {

using sktools::Player;
using sktools::PlayerTask;

PlayerTask winAfterASecond(Player& p) {
    co_await p.waitSeconds(1);
    p.engine().requireOfType<GameplayScript>().ShowGameComplete();
    co_await p.waitSeconds(100);
}
// As a level's own deadly obstacle does with its failure dialog.
PlayerTask loseOnItsOwn(Player& p) {
    co_await p.waitSeconds(1);
    play::reportLevelLost(p.engine());
    co_await p.waitSeconds(100);
}
PlayerTask waitInVain(Player& p) { co_await p.waitUntil([] { return false; }, 1); }
PlayerTask pressNothing(Player& p) { co_await p.waitFrames(1); }

TEST(HeadlessRun, EndsOnTheOutcomeAndReportsIt) {
    struct Case {
        sktools::BotScript bot;
        float seconds;
        const char* result;
        int status;
    };
    const char* pg = " scene=Proving Ground level=0 time_left=";
    const Case cases[] = {
        {&winAfterASecond, 30, "won", 0},      // the run stops at the win: 89 s left, 3 stars
        {&loseOnItsOwn, 30, "lost", 1},
        {&waitInVain, 3, "unfinished", 1},     // the wait gave up
        {&pressNothing, 3, "unfinished", 0},   // done early: the scene runs out the seconds
        {nullptr, 3, "unfinished", 0},
    };
    for (const Case& c : cases) {
        sktest::TestWorld world;
        sk::Engine& e = world.engine();
        skapp::registerGameTypes();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        ASSERT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        // As the level selection leaves it; a fresh install would store the
        // win's stars one level up (the completion reads the key with default 1).
        e.store().setInt("CurrentLevel", 0);
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
        std::unique_ptr<sktools::BotRunner> bot;
        if (c.bot) bot = std::make_unique<sktools::BotRunner>(e, c.bot);
        skapp::Options opt;
        opt.headless = true;
        opt.seconds = c.seconds;
        std::atomic<bool> interrupted{false};
        skapp::HeadlessReport report = skapp::runHeadless(e, opt, bot.get(), interrupted);
        EXPECT_EQ(report.status, c.status) << report.resultLine;
        EXPECT_EQ(report.resultLine.rfind(std::string("result: ") + c.result + pg, 0), 0u) << report.resultLine;
        if (c.bot == &winAfterASecond) {
            EXPECT_NEAR(e.time().time, 1, 0.05) << "the run ends on the frame of the win";
            EXPECT_TRUE(report.resultLine.ends_with(" stars=3")) << report.resultLine;
        } else {
            EXPECT_NEAR(e.time().time, c.bot == &loseOnItsOwn ? 1 : c.seconds, 0.05);
        }
        ads::AdService::get().detach();
    }
}

}  // namespace
