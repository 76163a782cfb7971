// The loading screen: the bar follows the load's progress below 0.9 and fills
// at exactly 0.9, where the gate opens and the scene at build position 3 takes
// over.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"
#include "game_types.h"
#include "menus/loading_screen.h"
#include "test_world.h"

namespace {

// Calls showProgress directly, with no load running, so each row ties one progress value to the
// two results: the return value tells whether the gate opens, and the slider holds what is shown.
TEST(LoadingScreen, ProgressBelowNineTenthsShowsAsItComesAndNineTenthsOpensTheGate) {
    sktest::TestWorld world;
    sk::Slider& bar = world.engine().createObject("Bar").add<sk::Slider>();
    struct Case {
        float progress;
        float shown;
        bool gate;
    };
    // The gate is an equality test on 0.9f, not a threshold: 0.9f returns true and puts the bar at
    // 1, while 0.8999f and 0.90001f on either side return false and are shown unchanged.
    const Case table[] = {{0, 0, false}, {0.45f, 0.45f, false}, {0.8999f, 0.8999f, false},
                          {0.9f, 1, true}, {0.90001f, 0.90001f, false}};
    for (const Case& c : table) {
        EXPECT_EQ(LoadingScreen::showProgress(bar, c.progress), c.gate) << c.progress;
        EXPECT_FLOAT_EQ(bar.value(), c.shown) << c.progress;
    }
}

// A level selection with its loading panel, and three scenes before the level.
struct LoadingWorld {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    LoadingScreen* screen = nullptr;
    sk::Slider* bar = nullptr;
    sk::SceneObject* panel = nullptr;

    // The scene builder captures this and fills panel, bar and screen when LevelSelection is
    // built, so the three pointers are null until switchTo(0) has run and the object must stay at
    // its address.
    explicit LoadingWorld(bool levelFromFile) {
        skapp::registerGameTypes();
        e.scenes().addCodeScene("LevelSelection", [this](sk::Engine& en) {
            panel = &en.createObject("LoadingScreen");
            bar = &en.createObject("Bar", panel).add<sk::Slider>();
            panel->setActive(false);
            screen = &en.createObject("Loader").add<LoadingScreen>();
            screen->LoadingScreenObj = panel;
            screen->slider = bar;
        });
        // Build positions follow the order of registration: LevelSelection 0, "MainMenu 1" 1,
        // Splash 2, Level 3. Adding or removing a scene before Level would move it off position 3,
        // which is the one the loading screen asks for.
        e.scenes().addCodeScene("MainMenu 1", [](sk::Engine&) {});
        e.scenes().addCodeScene("Splash", [](sk::Engine&) {});
        if (levelFromFile)
            e.scenes().addFileScene("Level", "scenes/environment_selection.json");
        else
            e.scenes().addCodeScene("Level", [](sk::Engine& en) { en.createObject("level"); });
        EXPECT_TRUE(e.scenes().switchTo(0));
        e.frame(1.0f / 60);
    }
};

TEST(LoadingScreen, ASceneReadyAtOnceFillsTheBarInTheFrameOfThePress) {
    LoadingWorld w(false);
    // The bar and allowActivation are checked before any frame runs, because a code scene has
    // nothing to read and the call itself gets as far as opening the gate. The switch to Level
    // only comes with the next frame.
    w.screen->loadingscreen();
    EXPECT_TRUE(w.panel->activeSelf());
    EXPECT_FLOAT_EQ(w.bar->value(), 1);
    EXPECT_TRUE(w.screen->load()->allowActivation);
    w.e.frame(1.0f / 60);
    EXPECT_EQ(w.e.scenes().activeName(), "Level");
    EXPECT_TRUE(w.e.find("level"));
}

TEST(LoadingScreen, AFileReadInTheBackgroundHoldsTheBarUntilItIsReadThenSwitches) {
    LoadingWorld w(true);
    w.screen->loadingscreen();
    auto load = w.screen->load();
    ASSERT_TRUE(load);
    // The first look may come before or after the loader thread is done.
    EXPECT_TRUE(w.bar->value() == 0 || w.bar->value() == 1);
    // The file is read on the loader thread, in real time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool sawHeld = false;
    // The deadline turns a load that never finishes into a failed check on the scene name below
    // instead of an endless loop.
    while (w.e.scenes().activeName() != "Level" && std::chrono::steady_clock::now() < until) {
        w.e.frame(1.0f / 60);
        sawHeld = sawHeld || w.bar->value() == 0;
        // A frame's 1/60 s is only simulated time, so the sleep gives the loader thread real time
        // to read the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(w.e.scenes().activeName(), "Level");
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1);
}

TEST(LoadingScreen, EachCallStartsALoadOfItsOwn) {
    LoadingWorld w(false);
    w.screen->loadingscreen();
    auto first = w.screen->load();
    w.screen->loadingscreen();
    // The second call replaces the load the screen holds. Both aim at position 3, so one frame
    // still ends in Level.
    EXPECT_NE(first, w.screen->load());
    w.e.frame(1.0f / 60);
    EXPECT_EQ(w.e.scenes().activeName(), "Level");
}

// One scene is registered, at position 0, so position 3 is out of range. The panel is shown all
// the same, and the refusal is seen in the log and in the scene that stays active.
TEST(LoadingScreen, WithoutAScenePositionThreeTheLoadIsRefusedAndThePanelStays) {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    skapp::registerGameTypes();
    sk::SceneObject* panel = nullptr;
    LoadingScreen* screen = nullptr;
    e.scenes().addCodeScene("LevelSelection", [&](sk::Engine& en) {
        panel = &en.createObject("LoadingScreen");
        en.createObject("Bar", panel).add<sk::Slider>();
        screen = &en.createObject("Loader").add<LoadingScreen>();
        screen->LoadingScreenObj = panel;
        screen->slider = panel->child(0).get<sk::Slider>();
    });
    ASSERT_TRUE(e.scenes().switchTo(0));
    screen->loadingscreen();
    e.frame(1.0f / 60);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(e.scenes().activeName(), "LevelSelection");
    EXPECT_TRUE(world.logged("cannot load scene at build position 3: the build list has 1 scenes")) << world.logText();
}

}  // namespace
