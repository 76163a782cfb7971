// The level controller: set-up from the level table, the clock, winning with
// stars and unlocks, losing, and the advert break.
#include <gtest/gtest.h>

#include "engine/save_store.h"
#include "level_fixture.h"
#include "play/time_format.h"
#include "state/shared_statics.h"

using namespace sk;
using playtest::LevelWorld;

namespace {

// The result is the larger of the stored and the earned stars, and each threshold is inclusive: 60
// earns three, 59.9 two, 20 one. Under 20 nothing is written, so a level never rated stays absent.
TEST(StarRating, NeverFallsAndFollowsTheThresholds) {
    struct Case {
        int stored;  // -1: never rated
        float score;
        int expected;
    };
    const Case cases[] = {
        {-1, 60, 3},   {0, 60, 3},    {2, 60, 3},   {3, 60, 3},  {-1, 59.9f, 2}, {1, 59.9f, 2},
        {2, 59.9f, 2}, {3, 59.9f, 3}, {-1, 20, 1},  {1, 20, 1},  {2, 20, 2},    {3, 25, 3},
        {-1, 19.9f, -1}, {2, 19.9f, 2}, {0, 40, 2},
    };
    // Not used by the stores below: it captures the log lines checked at the end.
    sktest::TestWorld w;
    for (const auto& c : cases) {
        SaveStore store("");
        if (c.stored >= 0) store.setInt("level4stars", c.stored);
        StarClass::SetStars(store, 4, c.score, 60, 40, 20);
        EXPECT_EQ(store.getInt("level4stars", -1), c.expected) << "stored " << c.stored << ", score " << c.score;
    }
    EXPECT_TRUE(w.logged("level : 4 Time : 59.9 f : 60 s : 40 t : 20"));
    EXPECT_TRUE(w.logged("2 Stars"));
}

// Both parts are cut off, not rounded: 65.9 gives 1 and 5. For infinity, -2147483648 / 60 is
// -35791394 with remainder -8, and since -8 is below 10 it gets the leading zero too, hence 0-8.
TEST(ClockText, MinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {
        {0.3f, "0 : 00"}, {5.7f, "0 : 05"}, {9.5f, "0 : 09"}, {10, "0 : 10"}, {65.9f, "1 : 05"},
        {90, "1 : 30"},   {-0.5f, "0 : 00"},
        // +infinity does not fit 32 bits: it shows the smallest 32-bit integer's minutes and seconds.
        {std::numeric_limits<float>::infinity(), "-35791394 : 0-8"},
    };
    for (auto [t, text] : cases) EXPECT_EQ(play::ToMinuteSeconds(t), text) << t;
}

TEST(LevelSetUp, TableEntriesAndIndexesOutsideIt) {
    struct Case {
        int current;  // stored "CurrentLevel"; -100: absent
        const char* label;
        float time;
        int teleport, crate;
        int activeTrack;  // -1: none
    };
    const Case cases[] = {
        {-100, "Level 1", 90, 0, 77, 0}, {0, "Level 1", 90, 0, 77, 0},  {6, "Level 7", 360, 2, 4, 6},
        {9, "Level 10", 540, 5, 77, 9},  {10, "", 100, 33, 77, -1},      {-1, "", 100, 33, 77, -1},
    };
    for (const auto& c : cases) {
        // Marker values in the statics show what set-up writes: level 1 sets the teleport count to
        // 0 but leaves the 77 crates, and an index outside the table leaves both.
        GameplayScript::countteleport = 33;
        GameplayScript::cratecount = 77;
        LevelWorld w(100);
        // Has to be stored before start(), whose set-up reads it; an absent key counts as 0 there.
        if (c.current != -100) w.store().setInt("CurrentLevel", c.current);
        w.start();
        auto& g = *w.level.gameplay;
        EXPECT_EQ(g.leveltext->text, c.label) << c.current;
        EXPECT_FLOAT_EQ(g.currentTime, c.time) << c.current;
        EXPECT_EQ(GameplayScript::countteleport, c.teleport) << c.current;
        EXPECT_EQ(GameplayScript::cratecount, c.crate) << c.current;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Levels[i]->activeSelf(), i == c.activeTrack) << c.current;
        if (c.activeTrack >= 0) {
            // The fixture gives track i a ball position with x = i, so x tells which entry was
            // used.
            EXPECT_FLOAT_EQ(g.Ball->transform().position().x, static_cast<float>(c.activeTrack));
        }
        EXPECT_FALSE(w.level.button->activeSelf()) << "game buttons start hidden";
        EXPECT_TRUE(w.world.logged(c.current == -100 ? "currentlevel=0" : "currentlevel=" + std::to_string(c.current)));
    }
}

TEST(LevelClock, WaitsForOkFreezesWhilePausedKeepsRunningAfterTheEndAndTimesOutOnce) {
    LevelWorld w(2);
    w.store().setInt("CurrentLevel", 20);  // outside the table: the scene's own 2 s
    w.start();
    auto& g = *w.level.gameplay;
    // 120 frames are the whole 2 s, so a clock that ran before the OK would already be at zero.
    w.e.runFrames(120);
    EXPECT_FLOAT_EQ(g.currentTime, 2) << "the clock waits for the objective's OK";
    w.pressOk();
    EXPECT_TRUE(w.level.button->activeSelf());
    w.e.runFrames(30);
    EXPECT_NEAR(g.currentTime, 1.5f, 1e-3f);
    EXPECT_EQ(g.TimeText->text, "0 : 01");
    PauseMenuScript::isGamePaused = true;
    w.e.runFrames(60);
    EXPECT_NEAR(g.currentTime, 1.5f, 1e-3f) << "frozen while paused";
    PauseMenuScript::isGamePaused = false;
    // The remaining 1.5 s need 90 frames; the other 110 give a second time-out the chance to show
    // itself.
    w.e.runFrames(200);
    EXPECT_TRUE(w.level.failDialog->activeSelf());
    EXPECT_TRUE(w.level.player->isKinematic());
    EXPECT_EQ(w.level.fail->object().activeSelf(), true);
    EXPECT_EQ(w.level.gameplay->GameButtons[0]->activeSelf(), false);
    EXPECT_EQ(w.world.loggedCount("failure refused"), 0u) << "the time-out ends the level exactly once";
    EXPECT_TRUE(GameplayScript::isGameComplete);
}

TEST(LevelClock, TheTimeOutAfterThePlayerIsGoneEndsTheLevelOnceAndQuietly) {
    // A deadly obstacle destroys the ball; the clock later runs out.
    LevelWorld w(1);
    w.store().setInt("CurrentLevel", 20);
    w.start();
    w.pressOk();
    // level.player must not be used after this, so the checks look only at the controller and the
    // log.
    w.e.destroy(w.level.player->object());
    w.e.runFrames(180);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_TRUE(w.level.gameplay->hasEnded());
    EXPECT_EQ(w.world.loggedCount("failure refused"), 0u);
    // One failed tag lookup is allowed, but a lookup repeated in each frame would exceed it.
    EXPECT_LE(w.world.loggedCount("no object tagged"), 1u) << w.world.logText();
}

TEST(LevelSetUp, ClearsTheFinishFlagThatABallRunWinLeft) {
    // The flag is static and outlives a world, so it is set before the level is built, as an
    // earlier run would leave it.
    state::StuntFinalPositionStatics::isOver = true;
    LevelWorld w(100);
    w.store().setInt("CurrentLevel", 20);
    w.start();
    EXPECT_FALSE(state::StuntFinalPositionStatics::isOver);
}

TEST(LevelClock, WinningDoesNotStopTheLabel) {
    LevelWorld w(50);
    w.store().setInt("CurrentLevel", 20);
    w.start();
    w.pressOk();
    w.e.runFrames(60);
    w.level.gameplay->ShowGameComplete();
    // Read after the win: 49 s are left, and a further 60 frames must bring that to 48.
    float left = w.level.gameplay->currentTime;
    w.e.runFrames(60);
    EXPECT_NEAR(w.level.gameplay->currentTime, left - 1, 1e-3f);
    EXPECT_TRUE(w.level.completeDialog->activeSelf());
}

// CurrentLevel is an index from 0, while the star keys and totalLevels count from 1. Index 3 is
// level 4: winning stores level4stars, moves the index to 4 and, as totalLevels was 4, raises that
// to 5. On a fresh install the win counts as level 2, which is not the highest open level, so
// totalLevels stays absent.
TEST(Winning, StoresProgressUnlocksOnlyTheHighestAndEndsOnce) {
    struct Case {
        int current;  // -100: absent (a fresh install)
        int total;    // -100: absent
        int expectCurrent, expectTotal, starsLevel;
    };
    const Case cases[] = {
        {-100, -100, 2, -100, 2},  // fresh install: completion reads CurrentLevel with default 1
        {0, -100, 1, 2, 1},        // level 1 chosen in the level selection
        {3, 4, 4, 5, 4},           // the highest open level unlocks the next
        {1, 5, 2, 5, 2},           // a lower level leaves totalLevels alone
    };
    for (const auto& c : cases) {
        LevelWorld w(100);
        if (c.current != -100) w.store().setInt("CurrentLevel", c.current);
        if (c.total != -100) w.store().setInt("totalLevels", c.total);
        w.start();
        w.pressOk();
        w.e.runFrames(60);  // 99 s left: 3 stars
        w.level.gameplay->ShowGameComplete();
        EXPECT_EQ(w.store().getInt("CurrentLevel", -100), c.expectCurrent);
        EXPECT_EQ(w.store().getInt("totalLevels", -100), c.expectTotal);
        EXPECT_EQ(w.store().getInt("level" + std::to_string(c.starsLevel) + "stars", 0), 3);
        EXPECT_TRUE(w.level.player->isKinematic());
        EXPECT_TRUE(w.e.find("LevelCompleteSound")->get<AudioSource>()->isPlaying());

        // A second ending of the same run stores nothing more and opens nothing.
        w.level.gameplay->ShowGameComplete();
        w.level.gameplay->ShowGameOver();
        // A second win let through would have advanced the index again.
        EXPECT_EQ(w.store().getInt("CurrentLevel", -100), c.expectCurrent);
        EXPECT_FALSE(w.level.failDialog->activeSelf());
        EXPECT_TRUE(w.world.logged("completion refused"));
    }
}

// The steps are sampled just after their marks: 2.05 s for the advert, 3.05 s for the overlay,
// 4.05 s for the win. The check at 1.95 s shows the label still up just before the first.
TEST(AdvertBreak, EndsTheLevelFourSecondsLater) {
    LevelWorld w(100);
    w.store().setInt("CurrentLevel", 20);
    w.start();
    w.pressOk();
    auto& g = *w.level.gameplay;
    g.GameCompleteForAdsCalling();
    auto* end = w.e.find("LevelEnd")->get<TextLabel>();
    auto* overlay = w.e.find("please wait");
    EXPECT_TRUE(end->enabled());
    w.e.runSeconds(1.95f);
    EXPECT_TRUE(end->enabled());
    w.e.runSeconds(0.1f);  // 2 s: the interstitial
    EXPECT_FALSE(end->enabled());
    EXPECT_TRUE(w.ads.isShowing());
    EXPECT_FALSE(overlay->get<Image>()->enabled());
    w.e.runSeconds(1.0f);  // 3 s: please wait
    EXPECT_TRUE(overlay->get<Image>()->enabled());
    EXPECT_TRUE(overlay->child(0).activeSelf());
    EXPECT_FALSE(w.level.completeDialog->activeSelf());
    w.e.runSeconds(1.0f);  // 4 s: won, overlay gone
    EXPECT_TRUE(w.level.completeDialog->activeSelf());
    EXPECT_FALSE(overlay->get<Image>()->enabled());
    // Leaves the advert, open since the 2 s mark, time to close and log it.
    w.e.runSeconds(6.0f);
    EXPECT_TRUE(w.world.logged("Interstitial closed from: Skarrowdelve House Ads -> Resume Game "));
}

// The load comes at 2.5 s, and 5 s more run past the points where the winning break shows its
// overlay and dialog. Steps still pending must not reach into the level that was replaced, so no
// error may be logged.
TEST(AdvertBreak, ASceneLoadInsideTheBreakCancelsWhatIsLeft) {
    LevelWorld w2(100);
    w2.start();
    w2.level.gameplay->GameFailForAdsCalling();
    w2.e.runSeconds(2.5f);
    w2.e.scenes().load("Other");
    w2.e.runSeconds(5);
    EXPECT_NE(w2.e.find("other scene"), nullptr);
    EXPECT_EQ(w2.world.loggedCount("error"), 0u) << w2.world.logText();
}

}  // namespace
