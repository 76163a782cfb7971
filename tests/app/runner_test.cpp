// The headless run, in-process, with bots that end the level the ways a level
// can end, to see where the run stops and what it reports.
#include <gtest/gtest.h>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/play_bot.h"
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

// The game's build list and a bare scene, with the advertising service attached.
struct GameRun {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    std::unique_ptr<sktools::BotRunner> bot;
    GameRun() {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        e.scenes().addCodeScene("Bare", [](sk::Engine& en) { en.createObject("no level controller here"); });
    }
    ~GameRun() { ads::AdService::get().detach(); }
    skapp::HeadlessReport run(const char* scene, sktools::BotScript script, float seconds) {
        EXPECT_TRUE(e.scenes().switchTo(e.scenes().indexOf(scene)));
        if (script) bot = std::make_unique<sktools::BotRunner>(e, script);
        skapp::Options opt;
        opt.headless = true;
        opt.seconds = seconds;
        std::atomic<bool> interrupted{false};
        return skapp::runHeadless(e, opt, bot.get(), interrupted);
    }
};

TEST(HeadlessRun, EndsOnTheOutcomeAndReportsIt) {
    struct Case {
        sktools::BotScript bot;
        float seconds;
        const char* result;
        int status;
        double endsAt;  // game seconds
    };
    const Case cases[] = {
        {&winAfterASecond, 30, "won", 0, 1},  // the run stops at the win
        {&loseOnItsOwn, 30, "lost", 1, 1},
        {&waitInVain, 3, "unfinished", 1, 3},    // the wait gave up
        {&pressNothing, 3, "unfinished", 0, 3},  // done early: the scene runs out the seconds
        {nullptr, 3, "unfinished", 0, 3},
    };
    for (const Case& c : cases) {
        GameRun r;
        // As the level selection leaves it; a fresh install would store the
        // win's stars one level up (the completion reads the key with default 1).
        r.e.store().setInt("CurrentLevel", 0);
        skapp::HeadlessReport report = r.run("Proving Ground", c.bot, c.seconds);
        EXPECT_EQ(report.status, c.status) << report.resultLine;
        const std::string expect = std::string("result: ") + c.result + " scene=Proving Ground level=0 time_left=90.00";
        EXPECT_EQ(report.resultLine.rfind(expect, 0), 0u) << report.resultLine;
        EXPECT_NEAR(r.e.time().time, c.endsAt, 0.05);
        if (c.bot == &winAfterASecond) {
            EXPECT_TRUE(report.resultLine.ends_with(" stars=3")) << report.resultLine;
        }
    }
}

TEST(HeadlessRun, PlayFollowsTheRouteOfTheSceneAndStoredLevel) {
    sktools::registerRoute("Proving Ground", 3, &winAfterASecond);
    {
        GameRun r;
        r.e.store().setInt("CurrentLevel", 3);
        skapp::HeadlessReport report = r.run("Proving Ground", sktools::findBot("play"), 30);
        EXPECT_EQ(report.status, 0);
        EXPECT_EQ(report.resultLine.rfind("result: won scene=Proving Ground level=3 ", 0), 0u) << report.resultLine;
    }
    {
        GameRun r;
        r.e.store().setInt("CurrentLevel", 4);
        skapp::HeadlessReport report = r.run("Proving Ground", sktools::findBot("play"), 2);
        EXPECT_EQ(report.status, 1) << "no route for that level: the bot gives up";
        EXPECT_EQ(report.resultLine.rfind("result: unfinished scene=Proving Ground level=4 ", 0), 0u);
        EXPECT_TRUE(r.world.logged("play: no route known for scene Proving Ground level 4"));
    }
}

TEST(HeadlessRun, ASceneWithoutALevelControllerHasNoLevelToReport) {
    {
        GameRun r;
        skapp::HeadlessReport report = r.run("Bare", nullptr, 1);
        EXPECT_EQ(report.resultLine, "result: unfinished scene=Bare level=- time_left=- stars=-");
        EXPECT_EQ(report.status, 0);
    }
    {
        GameRun r;
        skapp::HeadlessReport report = r.run("Bare", &loseOnItsOwn, 30);
        EXPECT_EQ(report.resultLine, "result: lost scene=Bare level=- time_left=- stars=-");
        EXPECT_EQ(report.status, 1);
    }
}

}  // namespace
