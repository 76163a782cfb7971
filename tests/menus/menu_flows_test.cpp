// The whole game from its first screen, headless, as the menu bots play it:
// the splash, the menus' on-screen controls, and the level they lead to. A
// level the content has, with a play route, is played to its win and left by
// Next; a level still missing from the build stands in as an empty scene, so
// the run shows that the menus asked for it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bots/play_bot.h"
#include "engine/ui/button.h"
#include "menu_world.h"
#include "play/level_result.h"
#include "state/keys.h"

namespace {

using menutest::Levels;
using menutest::MenuWorld;

bool inMenus(const std::string& scene) { return !menutest::isLevelScene(scene); }

struct Flow : MenuWorld {
    explicit Flow(const char* botName) : MenuWorld(Levels::AsBuilt) {
        sktools::registerStandardBots();
        open("Splash");
        scenes.push_back(e.scenes().activeName());
        bot = std::make_unique<sktools::BotRunner>(e, sktools::findBot(botName));
    }

    // Frames until `done`, the bot finishes, or `realSeconds` pass.
    bool runUntil(const std::function<bool()>& done, float realSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(realSeconds);
        while (!done()) {
            if (bot->finished() || std::chrono::steady_clock::now() > until) return false;
            const std::string& scene = e.scenes().activeName();
            if (scene == "LevelSelection")
                if (sk::SceneObject* bar = e.find("Canvas/LoadingPanel/ProgressBar")) lastBar = bar->require<sk::Slider>().value();
            e.frame(1.0f / 60);
            if (e.scenes().activeName() != scenes.back()) scenes.push_back(e.scenes().activeName());
        }
        return true;
    }
    bool inLevel() const { return !inMenus(e.scenes().activeName()); }

    // The level is real and has a play route: the bot plays it to its win,
    // then Next is pressed on the completion screen.
    bool playable() const {
        return !standIn() && sktools::findRoute(e.scenes().activeName(), e.store().getInt(state::kCurrentLevel, 0));
    }
    void winAndPressNext() {
        const std::string level = e.scenes().activeName();
        ASSERT_TRUE(runUntil([&] { return play::levelResult(e).outcome != play::LevelOutcome::None; }, 240))
            << world.logText();
        ASSERT_EQ(play::levelResult(e).outcome, play::LevelOutcome::Won) << world.logText();
        bot.reset();  // the run ends at the win; the tap on Next is the test's
        std::string next;
        ASSERT_TRUE(runUntil([&] { return !(next = shownButtonFor("NextButtonClicked")).empty(); }, 30));
        const uint64_t loads = e.scenes().loadCount();
        press(next);
        for (int i = 0; i < 600 && e.scenes().loadCount() == loads; ++i) world.frames(1);
        scenes.push_back(e.scenes().activeName());
    }

    std::string shownButtonFor(const char* operation) {
        std::string found;
        e.forEachObject([&](sk::SceneObject& o) {
            const sk::Button* b = o.activeInHierarchy() ? o.get<sk::Button>() : nullptr;
            if (!b || !found.empty()) return;
            for (const sk::Binding& bind : b->onClick)
                if (bind.operation == operation) {
                    found = o.name();
                    for (const sk::SceneObject* a = o.parent(); a; a = a->parent()) found = a->name() + "/" + found;
                }
        });
        return found;
    }

    std::unique_ptr<sktools::BotRunner> bot;
    std::vector<std::string> scenes;  // in the order they ran
    float lastBar = -1;               // the loading bar in the last frame of the level selection
};

using Scenes = std::vector<std::string>;

TEST(MenuFlows, PlayThenALockedLevelThenLevelOneThroughTheLoadingBar) {
    Flow f("menu-grid");
    ASSERT_TRUE(f.runUntil([&] { return f.inLevel(); }, 90)) << f.world.logText();
    EXPECT_EQ(f.scenes, (Scenes{"Splash", "MainMenu 1", "LevelSelection", "Level1"}));
    EXPECT_EQ(f.e.scenes().activeIndex(), 3) << "the loading screen's build position";
    EXPECT_TRUE(f.world.logged("bot: level 10 is locked; pressing it did nothing")) << f.world.logText();
    EXPECT_EQ(f.lastBar, 1.0f);
    EXPECT_EQ(f.store().getInt(state::kCurrentLevel, -1), 0);
    EXPECT_EQ(f.world.loggedCount("MissingReference"), 0u) << f.world.logText();
    if (!f.playable()) return;

    f.winAndPressNext();
    EXPECT_EQ(f.scenes.back(), "Level1");
    EXPECT_EQ(f.store().getInt(state::kCurrentLevel, -1), 1) << "track 2";
}

TEST(MenuFlows, TheBusRoutesARouteTheDayTheGarageAVideoBusTwoBoughtAndSelected) {
    Flow f("menu-routes");
    ASSERT_TRUE(f.runUntil([&] { return f.inLevel(); }, 120)) << f.world.logText();
    EXPECT_EQ(f.scenes, (Scenes{"Splash", "MainMenu 1", "MainMenu", "Environment Selection", "BusSelection", "Level11"}));
    EXPECT_EQ(f.store().getInt(state::kCurrentLevel, -1), 11);
    EXPECT_TRUE(f.world.logged("Closed rewarded from: Skarrowdelve House Ads -> Completed True"));
    EXPECT_TRUE(f.world.logged("bot: the video paid, cash 500")) << f.world.logText();
    EXPECT_EQ(f.store().getInt("Bus2Status", -1), 1);
    EXPECT_EQ(f.store().getInt(state::kUserCash, -1), 0) << "500 from the video, 500 for bus 2";
    EXPECT_EQ(f.store().getInt(state::kSelectedBus, -1), 2);
    EXPECT_EQ(f.world.loggedCount("MissingReference"), 0u) << f.world.logText();
    if (!f.playable()) return;

    f.winAndPressNext();
    EXPECT_EQ(f.scenes.back(), "MainMenu 1");
}

}  // namespace
