// The level outcome record that a run is judged by from outside the scene.
#include <gtest/gtest.h>

#include "engine/save_store.h"
#include "level_fixture.h"
#include "play/level_result.h"

using namespace playtest;
using play::LevelOutcome;

// Each case builds its own world, so no ending carries over into the next. The shared checks after
// the switch compare the record with the live controller, whichever way the level ended.
TEST(LevelResult, RecordsTheSetUpLevelAndEachWayOfEnding) {
    enum class End { None, Win, TimeOut, FailDialogShown, ReportedLost, WinThenLose };
    const struct {
        End end;
        LevelOutcome expect;
    } cases[] = {
        {End::None, LevelOutcome::None},
        {End::Win, LevelOutcome::Won},
        {End::TimeOut, LevelOutcome::Lost},
        {End::FailDialogShown, LevelOutcome::Lost},  // a script that opens the screen itself
        {End::ReportedLost, LevelOutcome::Lost},     // a failure dialog of its own
        {End::WinThenLose, LevelOutcome::Won},       // the first ending stands
    };
    for (const auto& c : cases) {
        // Two seconds of level time keep the TimeOut case short: 30 frames here and 120 more there
        // make 2.5 s at 1/60 s a frame, while the other cases are still well inside the limit.
        LevelWorld w(2);
        // Stored before start(), because the set-up reads it when the scene runs.
        w.store().setInt("CurrentLevel", 20);  // outside the table: the scene's 2 s
        w.start();
        w.pressOk();
        w.e.runFrames(30);
        switch (c.end) {
            case End::None: break;
            case End::Win: w.level.gameplay->ShowGameComplete(); break;
            case End::TimeOut: w.e.runFrames(120); break;
            case End::FailDialogShown: w.level.failDialog->setActive(true); break;
            case End::ReportedLost: play::reportLevelLost(w.e); break;
            // Both kinds of later loss are tried after the win, the reported one and the opened
            // dialog, and neither may overwrite Won.
            case End::WinThenLose:
                w.level.gameplay->ShowGameComplete();
                play::reportLevelLost(w.e);
                w.level.failDialog->setActive(true);
                break;
        }
        const play::LevelResult r = play::levelResult(w.e);
        EXPECT_EQ(r.outcome, c.expect) << static_cast<int>(c.end);
        EXPECT_TRUE(r.hasController);
        EXPECT_EQ(r.level, 20) << "as the set-up read it, not as the win advanced it";
        EXPECT_FLOAT_EQ(r.timeLeft, w.level.gameplay->currentTime);
    }
}

// One engine goes through three scene loads, so a record that outlived its scene would show up as
// a stale Lost.
TEST(LevelResult, EachSceneLoadStartsAFreshRecord) {
    LevelWorld w(100);
    w.start();
    w.level.gameplay->ShowGameOver();
    ASSERT_EQ(play::levelResult(w.e).outcome, LevelOutcome::Lost);

    w.e.scenes().load("Other");
    // The record is read only after a frame has run the newly loaded scene.
    w.e.frame(1.0f / 60);
    play::LevelResult other = play::levelResult(w.e);
    EXPECT_EQ(other.outcome, LevelOutcome::None);
    EXPECT_FALSE(other.hasController) << "no level controller in this scene";
    play::reportLevelLost(w.e);
    EXPECT_EQ(play::levelResult(w.e).outcome, LevelOutcome::Lost) << "a scene without a controller can lose too";

    w.e.scenes().load("Level");  // a restart of the level is a new run as well
    w.e.frame(1.0f / 60);
    play::LevelResult again = play::levelResult(w.e);
    EXPECT_EQ(again.outcome, LevelOutcome::None);
    EXPECT_TRUE(again.hasController);
    // This test stores no "CurrentLevel" and the loss does not advance it, so the set-up reads 0.
    EXPECT_EQ(again.level, 0);
}
