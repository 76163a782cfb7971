// The level selection "LevelSelection" from the content directory: locks and
// stars from the store, a locked level's button covered by its lock, a level
// chosen through the loading screen, Back; and the list variant's handlers.
#include <gtest/gtest.h>

#include "menu_world.h"
#include "menus/level_selection.h"
#include "state/keys.h"

namespace {

using menutest::MenuWorld;

// Plays the level selection with prepared store values and checks the locks, the stars, the stored
// level and the scene that follows. Each test writes the store before opening the scene, since
// locks and stars are set from it. The helpers read lock objects and active stars by level number.
// The grid stores a level's zero-based index, while the list variant, tested in a small scene
// built in code, stores position plus one.
struct LevelSelection : MenuWorld {
    bool locked(int level) { return shown("Canvas/Locks/Lock" + std::to_string(level)); }
    int stars(int level) {
        sk::SceneObject& holder = e.require("Canvas/Grid/Level" + std::to_string(level) + "/Stars");
        int n = 0;
        for (size_t i = 0; i < holder.childCount(); ++i) n += holder.child(i).activeSelf() ? 1 : 0;
        return n;
    }
};

TEST(LevelSelection, LocksAndStarsFollowTheUnlockedLevels) {
    struct Case {
        int totalLevels;  // -1: never written
        int open;         // levels shown without a lock
    };
    // 12 unlocked levels still open only the 10 the grid has, and a count never written opens
    // level 1 alone.
    for (Case c : {Case{-1, 1}, Case{1, 1}, Case{4, 4}, Case{10, 10}, Case{12, 10}}) {
        SCOPED_TRACE(c.totalLevels);
        LevelSelection w;
        if (c.totalLevels >= 0) w.store().setInt(state::kTotalLevels, c.totalLevels);
        // Stars stored for every level, locked ones too: only unlocked ones show them.
        for (int n = 1; n <= 10; ++n) w.store().setInt(state::levelStarsKey(n), n % 4);
        // Overwrites the stars with 0 for the case without a stored count, so open level 1 is
        // expected to show none.
        if (c.totalLevels < 0)
            for (int n = 1; n <= 10; ++n) w.store().setInt(state::levelStarsKey(n), 0);
        w.open("LevelSelection");
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(w.locked(n), n > c.open) << "level " << n;
            // With 4 unlocked, level 3 shows 3 stars and level 4 shows 4 % 4 = 0. Level 5 shows
            // none although 1 is stored, because it is locked.
            EXPECT_EQ(w.stars(n), n <= c.open && c.totalLevels >= 0 ? n % 4 : 0) << "level " << n;
        }
        const int t = c.totalLevels < 0 ? 1 : c.totalLevels;
        EXPECT_TRUE(w.world.logged("totallevels" + std::to_string(t)));
        EXPECT_TRUE(w.world.logged("selected level = " + std::to_string(t - 1)));
        EXPECT_TRUE(w.world.logged("currentlevel0"));
    }
}

// Only two levels are open, so the press on level 5 must store nothing, show no loading panel and
// ask for no advert.
TEST(LevelSelection, ALockedLevelTakesThePressAndNothingHappens) {
    LevelSelection w;
    w.store().setInt(state::kTotalLevels, 2);
    w.open("LevelSelection");
    w.press("Canvas/Grid/Level5");  // under its lock
    w.world.frames(5);
    EXPECT_EQ(w.store().getInt(state::kCurrentLevel, -1), -1);
    EXPECT_FALSE(w.shown("Canvas/LoadingPanel"));
    EXPECT_TRUE(w.shown("Canvas/Grid"));
    EXPECT_EQ(w.ads.counters().interstitialRequests, 0);
}

// Level 3 is stored as 2, and the scene that loads is "Level1" all the same: the choice travels in
// the store, not in the scene name.
TEST(LevelSelection, ALevelButtonStoresItsIndexAndTheBarReachesOneBeforeTheLevelStarts) {
    LevelSelection w;
    w.store().setInt(state::kTotalLevels, 3);
    w.open("LevelSelection");
    ASSERT_TRUE(w.player.press("Canvas/Grid/Level3"));
    w.world.frames(1);
    EXPECT_EQ(w.store().getInt(state::kCurrentLevel, -1), 2);
    EXPECT_EQ(w.ads.counters().interstitialRequests, 1);
    for (const char* hidden : {"Canvas/Back", "Canvas/Grid", "Canvas/Locks", "Canvas/Title"})
        EXPECT_FALSE(w.shown(hidden)) << hidden;
    sk::Slider* bar = nullptr;
    if (sk::SceneObject* o = w.e.find("Canvas/LoadingPanel/ProgressBar")) bar = o->get<sk::Slider>();
    ASSERT_NE(bar, nullptr);
    float last = 0;
    for (int i = 0; i < 600 && w.e.scenes().activeName() == "LevelSelection"; ++i) {
        // Read before the frame runs, because the bar belongs to a scene that the frame may
        // replace. The last value read is therefore the one shown just before the switch.
        last = bar->value();
        w.world.frames(1);
    }
    EXPECT_EQ(w.e.scenes().activeName(), "Level1") << w.world.logText();
    EXPECT_TRUE(w.standIn());
    EXPECT_EQ(last, 1.0f);
}

TEST(LevelSelection, BackGoesToTheMainMenuWithoutWritingTheLevel) {
    LevelSelection w;
    w.open("LevelSelection");
    w.press("Canvas/Back");
    EXPECT_EQ(w.ads.counters().interstitialRequests, 1);
    EXPECT_EQ(w.store().getInt(state::kCurrentLevel, -1), -1);
    EXPECT_EQ(w.e.scenes().activeName(), "MainMenu 1");
}

// The list of routes: a scene of entries bound to the list variant.
TEST(LevelSelectionScroll, AnEntryStoresItsPositionPlusOneAndGoesToTheEnvironments) {
    // The first, a middle and a late position, stored as 1, 11 and 20.
    for (int position : {0, 10, 19}) {
        SCOPED_TRACE(position);
        MenuWorld w;
        // Filled in when the scene is built, so it is null until `open` has run.
        LevelSelectionScriptScroll* list = nullptr;
        w.e.scenes().addCodeScene("Routes", [&](sk::Engine& en) {
            list = &en.createObject("Routes").add<LevelSelectionScriptScroll>();
            en.createObject("buttonclick").add<sk::AudioSource>();
            en.createObject("Loading").add<sk::Image>().setEnabled(false);
        });
        w.open("Routes");
        // Queued to run within the coming frame instead of being called between frames. The next
        // frame then makes the scene switch.
        w.e.queueHandler([&] { list->LevelButtonClicked(position); });
        w.world.frames(1);
        EXPECT_EQ(w.store().getInt(state::kCurrentLevel, -1), position + 1);
        EXPECT_TRUE(w.e.require("Loading").require<sk::Image>().enabled());
        EXPECT_EQ(w.ads.counters().interstitialRequests, 0);
        w.world.frames(1);
        EXPECT_EQ(w.e.scenes().activeName(), "Environment Selection");
    }
}

}  // namespace
