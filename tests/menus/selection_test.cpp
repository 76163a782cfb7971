// "MainMenu" (the game modes and the bus routes) and "Environment Selection"
// from their scene files, pressed as a player would; and the scene link that
// takes the main menu's Bus routes button to "MainMenu".
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/ui/scene_link.h"
#include "front_world.h"
#include "play/gameplay_script.h"

using menustest::FrontWorld;

namespace {

// The environment number is static and outlives each FrontWorld, so it is set back to 1 for each
// card; Dusk and Night then have to change it to 2 and 3.
TEST(EnvironmentSelection, EachEnvironmentPassesItsNumberAndLeadsToTheGarage) {
    struct Case {
        const char* card;
        int number;
    };
    for (Case c : {Case{"Day", 1}, Case{"Dusk", 2}, Case{"Night", 3}}) {
        FrontWorld w;
        GameConstants::enviormentNo = 1;
        w.open("Environment Selection");
        w.tap(std::string("Canvas/Environments/") + c.card);
        EXPECT_EQ(GameConstants::enviormentNo, c.number) << c.card;
        EXPECT_EQ(w.scene(), "BusSelection");
        EXPECT_EQ(w.ads.counters().interstitialRequests, 0) << "no advert on the way to the garage";
    }
}

TEST(EnvironmentSelection, BackShowsAnInterstitialWithoutStartingTheServiceAndGoesToMainMenu) {
    FrontWorld w;
    w.open("Environment Selection");
    w.tap("Canvas/Back");
    EXPECT_EQ(w.ads.counters().interstitialRequests, 1);
    EXPECT_FALSE(ads::AdService::get().isStarted());
    // Where Back leads depends on the build: without the route list "MainMenu" cannot be loaded,
    // and the log line is then the proof that it was asked for.
    if (menustest::routeListBuilt())
        EXPECT_EQ(w.scene(), "MainMenu") << "never \"MainMenu 1\"";
    else
        EXPECT_TRUE(w.world.logged("scene 'MainMenu' was not loaded")) << w.world.logText();
    // No key or tap closes the advert here; it runs out by itself within these six seconds of
    // engine time and logs its closing.
    w.e.runSeconds(6);
    EXPECT_TRUE(w.world.logged("Interstitial closed from: Skarrowdelve House Ads -> Resume Game "));
}

TEST(ModesAndRoutes, EachModeStoresItsNumberAndLeadsToTheLevelSelection) {
    if (!menustest::routeListBuilt()) GTEST_SKIP() << "no LevelSelectionScriptScroll in this build";
    struct Case {
        const char* button;
        int mode;
    };
    for (Case c : {Case{"Free", 1}, Case{"TimeTrial", 2}, Case{"Arcade", 3}}) {
        FrontWorld w;
        w.open("MainMenu");
        w.tap(std::string("Canvas/Modes/") + c.button);
        // The default of 0 is no mode's number, so a press that stored nothing would fail here.
        EXPECT_EQ(w.store().getInt("SelectedMode", 0), c.mode);
        EXPECT_EQ(w.scene(), "LevelSelection");
    }
}

// Entry k stores 11 + k: the bus routes are the scenes "Level11" to "Level20".
TEST(ModesAndRoutes, RouteKStoresCurrentLevelElevenPlusKAndGoesToTheEnvironments) {
    if (!menustest::routeListBuilt()) GTEST_SKIP() << "no LevelSelectionScriptScroll in this build";
    // The buttons count from 1 and k from 0: k = 0 presses Route1 and stores 11, k = 9 presses
    // Route10 and stores 20.
    for (int k = 0; k < 10; ++k) {
        FrontWorld w;
        w.open("MainMenu");
        // The press and the frames are separate steps because the loading picture is checked
        // between them: the first frame handles the press and shows it, the second brings
        // "Environment Selection".
        ASSERT_TRUE(w.player.press("Canvas/Routes/Route" + std::to_string(k + 1)));
        w.frames(1);
        EXPECT_TRUE(w.e.find("Loading")->get<sk::Image>()->enabled()) << "the loading picture covers the list";
        w.frames(1);
        EXPECT_EQ(w.store().getInt("CurrentLevel", 0), 11 + k);
        EXPECT_EQ(w.scene(), "Environment Selection");
    }
}

// "MainMenu" and "MainMenu 1" are two different scenes. Back leads from this one to "MainMenu 1",
// while Back in "Environment Selection" asks for "MainMenu".
TEST(ModesAndRoutes, BackGoesHomeToTheMainMenu) {
    if (!menustest::routeListBuilt()) GTEST_SKIP() << "no LevelSelectionScriptScroll in this build";
    FrontWorld w;
    w.open("MainMenu");
    w.tap("Canvas/Back");
    EXPECT_EQ(w.scene(), "MainMenu 1");
}

// An empty scene name is rejected while the file is loaded, not when the link is pressed, and the
// message gives the file, the object's path, the component and the field.
TEST(SceneLink, ASceneFileLinkMustNameItsScene) {
    sktest::TestWorld world;
    skapp::registerGameTypes();
    const std::string file = world.dir().file("link.json");
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(R"({"scene": "Links", "objects": [{"name": "Canvas", "children": [{"name": "Routes",
        "components": [{"type": "SceneLink", "fields": {"scene": ""}}]}]}]})", f);
    // Closing the file writes out the buffered text, so it has to come before loadSceneFile opens
    // the same path.
    std::fclose(f);
    EXPECT_FALSE(sk::loadSceneFile(world.engine(), file, world.engine().config().contentDir));
    EXPECT_TRUE(world.logged("link.json: Canvas/Routes: component SceneLink: field 'scene': names no scene"))
        << world.logText();
}

TEST(SceneLink, AnUnknownSceneIsRefusedAndTheScreenStays) {
    FrontWorld w;
    w.open("MainMenu 1");
    auto* link = w.e.find("Canvas/MainMenuButtons/BusRoutes")->get<sk::SceneLink>();
    ASSERT_NE(link, nullptr);
    // The name is passed straight to the link, so the button's own target plays no part. The two
    // frames after it give a wrongly accepted switch time to show.
    link->OpenNamed("Nowhere");
    w.frames(2);
    EXPECT_EQ(w.scene(), "MainMenu 1");
    EXPECT_TRUE(w.world.logged("cannot load scene 'Nowhere': it is not in the build list"));
}

}  // namespace
