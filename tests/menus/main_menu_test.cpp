// The splash and the main menu "MainMenu 1" from their scene files, pressed as
// a player would: the rate dialog over the openings, the exit dialog and the
// back key, the store links, the slideshow, and the ways on.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input.h"
#include "front_world.h"
#include "menus/main_menu_animation.h"

using menustest::FrontWorld;

namespace {

const char* kButtons = "Canvas/MainMenuButtons";
const char* kRate = "Canvas/RateUsDialog";
const char* kExit = "Canvas/ExitDialog";

TEST(Splash, TheLogoClipEndsInTheMainMenuAndATapSkipsIt) {
    {
        FrontWorld w;
        w.open("Splash");
        EXPECT_TRUE(w.shown("Canvas/Logo/Badge"));
        w.frames(60 * 3);
        EXPECT_EQ(w.scene(), "Splash") << "the clip runs 3.2 s";
        w.frames(20);
        EXPECT_EQ(w.scene(), "MainMenu 1");
        EXPECT_EQ(w.world.loggedCount("error"), 0u) << w.world.logText();
    }
    {
        FrontWorld w;
        w.open("Splash");
        w.frames(10);
        w.tap("Canvas/TapToSkip");
        EXPECT_EQ(w.scene(), "MainMenu 1");
    }
}

// Each opening of the menu is a load of its scene. Like, pressed whenever the
// dialog shows from opening `likeAt` on, stops it for good; Later stores nothing.
TEST(MainMenu, TheRateDialogComesEveryThirdOpeningUntilLike) {
    struct Case {
        const char* press;  // on the dialog when it shows
        int likeAt;         // the first opening at which Like is pressed (0: never)
        std::vector<int> shownAt;
    };
    const Case cases[] = {
        {"Later", 0, {3, 6, 9}},
        {"Like", 3, {3}},
        {"Like", 6, {3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.likeAt);
        FrontWorld w;
        std::vector<int> shown;
        for (int opening = 1; opening <= 9; ++opening) {
            w.open("MainMenu 1");
            const bool rate = w.shown(kRate);
            EXPECT_NE(rate, w.shown(kButtons)) << "the buttons hide under the dialog, opening " << opening;
            if (!rate) continue;
            shown.push_back(opening);
            const bool like = c.likeAt && opening >= c.likeAt;
            w.tap(std::string(kRate) + "/" + (like ? "Like" : "Later"));
            EXPECT_FALSE(w.shown(kRate));
            EXPECT_TRUE(w.shown(kButtons));
        }
        EXPECT_EQ(shown, c.shownAt);
        EXPECT_EQ(w.store().getInt("ShowRateDialog", 1), 10) << "every opening counts, after Like too";
        EXPECT_EQ(w.store().getInt("AlreadyRated", 0), c.likeAt ? 1 : 0);
        const auto& urls = w.e.platform().openedUrls();
        if (c.likeAt) {
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0], "market://details?id=com.qorlin.skarrowdelve");
        } else {
            EXPECT_TRUE(urls.empty());
        }
    }
}

// The window offers every key to the advert layer first; only what it leaves
// reaches the game.
void backKey(FrontWorld& w) {
    if (!ads::AdService::get().handleKey(sk::key::kEscape)) w.e.input().pressBack();
    w.frames(1);
}

TEST(MainMenu, TheBackKeyTwiceAsksForTwoInterstitialsAndLeavesTheExitDialogOpen) {
    // No advert to show: both presses reach the menu.
    FrontWorld w(false);
    w.open("MainMenu 1");
    backKey(w);
    backKey(w);
    EXPECT_EQ(w.ads.counters().interstitialRequests, 2);
    EXPECT_TRUE(w.shown(kExit));
    EXPECT_FALSE(w.shown(kButtons));
    EXPECT_EQ(w.clicks(), 2);
    w.tap(std::string(kExit) + "/No");
    EXPECT_TRUE(w.shown(kButtons));
    EXPECT_FALSE(w.shown(kExit));
}

TEST(MainMenu, WithTheAdvertUpTheSecondBackKeyClosesTheAdvert) {
    FrontWorld w;
    w.open("MainMenu 1");
    backKey(w);
    ASSERT_TRUE(w.ads.isShowing());
    backKey(w);
    w.frames(1);
    EXPECT_EQ(w.ads.counters().interstitialRequests, 1);
    EXPECT_FALSE(w.ads.isShowing());
    EXPECT_TRUE(w.world.logged("Interstitial closed from: Skarrowdelve House Ads -> Resume Game "));
    EXPECT_TRUE(w.shown(kExit));
}

TEST(MainMenu, TheBackKeyOpensTheExitDialogOverTheRateDialogAndNoLeavesItThere) {
    FrontWorld w(false);
    w.store().setInt("ShowRateDialog", 3);
    w.open("MainMenu 1");
    ASSERT_TRUE(w.shown(kRate));
    backKey(w);
    EXPECT_TRUE(w.shown(kExit));
    w.tap(std::string(kExit) + "/No");
    EXPECT_TRUE(w.shown(kRate)) << "still to be answered";
    EXPECT_TRUE(w.shown(kButtons));
}

TEST(MainMenu, QuitMoreAppsPlayAndTheBusRoutes) {
    {
        FrontWorld w(false);
        w.open("MainMenu 1");
        w.tap(std::string(kButtons) + "/MoreApps");
        ASSERT_EQ(w.e.platform().openedUrls().size(), 1u);
        EXPECT_EQ(w.e.platform().openedUrls()[0], "market://search?q=pub:Plumwick");
        EXPECT_TRUE(w.shown(kButtons)) << "the store opens over the menu";
        w.tap(std::string(kButtons) + "/Quit");
        EXPECT_EQ(w.clicks(), 3) << "Quit clicks, and the exit dialog clicks again";
        EXPECT_EQ(w.ads.counters().interstitialRequests, 1);
        EXPECT_TRUE(w.shown(kExit));
        w.tap(std::string(kExit) + "/Yes");
        EXPECT_TRUE(w.e.quitRequested());
    }
    {
        FrontWorld w;
        w.open("MainMenu 1");
        w.tap(std::string(kButtons) + "/Play");
        EXPECT_EQ(w.scene(), "LevelSelection");
        EXPECT_EQ(w.ads.counters().interstitialRequests, 0) << "no advert on Play";
    }
    {
        FrontWorld w;
        w.open("MainMenu 1");
        w.tap(std::string(kButtons) + "/BusRoutes");
        if (menustest::routeListBuilt())
            EXPECT_EQ(w.scene(), "MainMenu");
        else
            EXPECT_TRUE(w.world.logged("scene 'MainMenu' was not loaded")) << "the routes screen was asked for";
    }
}

// Exactly one picture at a time from the first run on, 6 s each, 1 2 3 4 1;
// also when the menu is entered from a paused level.
TEST(MainMenu, TheSlideshowShowsOnePictureForSixSecondsEach) {
    FrontWorld w;
    w.e.setTimeScale(0);
    w.open("MainMenu 1");
    EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
    struct At {
        float seconds;  // since the menu's first frame
        int picture;
    };
    const At table[] = {{0.05f, 1}, {5.9f, 1}, {6.1f, 2}, {11.9f, 2}, {12.1f, 3}, {18.1f, 4}, {23.9f, 4}, {24.1f, 1}, {30.1f, 2}};
    float t = 0;
    for (const At& a : table) {
        while (t < a.seconds) {
            w.frames(1);
            t += FrontWorld::kFrame;
        }
        int showing = 0, count = 0;
        for (int i = 1; i <= 4; ++i)
            if (w.shown("Canvas/Slides/img" + std::to_string(i))) showing = i, ++count;
        EXPECT_EQ(count, 1) << "at " << a.seconds << " s";
        EXPECT_EQ(showing, a.picture) << "at " << a.seconds << " s";
    }
}

}  // namespace
