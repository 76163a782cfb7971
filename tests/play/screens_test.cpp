// Outcome screens, the pause menu with its control options, the objective
// dialog and the time-trial clock, pressed as a player would.
#include <gtest/gtest.h>

#include "engine/save_store.h"
#include "level_fixture.h"

using namespace sk;
using playtest::LevelWorld;

namespace {

const std::string& scene(LevelWorld& w) { return w.e.scenes().activeName(); }

// The win itself advances "CurrentLevel", so each case stores one less than the value Next should
// see. For 9 the store holds 8 and "level9stars" is 3: the win makes it 9 and Next loads "Level1".
// For 10 and 11 Next leads to the main menu.
TEST(CompletionScreen, ShowsTheBestRatingAndNextGoesOnByCurrentLevel) {
    struct Case {
        int currentAfterWin;  // "CurrentLevel" when Next is pressed
        const char* next;
    };
    // After the tenth track "CurrentLevel" is 10, which names no track.
    for (auto c : {Case{9, "Level1"}, Case{10, "MainMenu 1"}, Case{11, "MainMenu 1"}}) {
        LevelWorld w(100);
        w.store().setInt("CurrentLevel", c.currentAfterWin - 1);
        w.store().setInt("level" + std::to_string(c.currentAfterWin) + "stars", 3);
        w.start();
        w.pressOk();
        w.e.runSeconds(90);  // 10 s left: no new rating
        w.level.gameplay->ShowGameComplete();
        w.e.frame(1.0f / 60);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.level.complete->stars[i]->activeSelf()) << "the best rating shows";
        // Stopped time makes the next check meaningful: a scale of 1 afterwards can only come from
        // the Next handler.
        w.e.setTimeScale(0);
        w.level.complete->NextButtonClicked();
        EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
        w.e.frame(1.0f / 60);
        EXPECT_EQ(scene(w), c.next);
    }
}

// Two separate worlds: one lets the restart delay run out, the other interrupts it with Home.
TEST(FailureScreen, RestartReloadsTenSecondsLaterUnlessHomeComesFirst) {
    {
        LevelWorld w(100);
        w.start();
        w.level.gameplay->ShowGameOver();
        w.level.fail->RestartButtonClicked();
        // Counting loads is what shows the restart, since the scene name is "Level" both before
        // and after it. The two waits of 9.9 s and 0.2 s bracket the 10 s delay.
        uint64_t loads = w.e.scenes().loadCount();
        w.e.runSeconds(9.9f);
        EXPECT_EQ(w.e.scenes().loadCount(), loads);
        w.e.runSeconds(0.2f);
        EXPECT_EQ(w.e.scenes().loadCount(), loads + 1);
        EXPECT_EQ(scene(w), "Level");
    }
    {
        LevelWorld w(100);
        w.start();
        w.level.gameplay->ShowGameOver();
        w.level.fail->RestartButtonClicked();
        w.e.runSeconds(3);
        w.level.fail->HomeButtonClicked();
        // With the 3 s before Home this reaches 15 s, past the moment when the pending restart
        // would have reloaded the level.
        w.e.runSeconds(12);
        EXPECT_EQ(scene(w), "MainMenu 1");
        // The two loads are the one from start() and the one from Home; a surviving restart would
        // make a third.
        EXPECT_EQ(w.e.scenes().loadCount(), 2u) << "no reload after Home";
        w.e.runSeconds(20);
        // The restart's interstitial is still up when Home asks for the video: refused.
        EXPECT_TRUE(w.world.logged("Closed rewarded from: Skarrowdelve House Ads -> Completed False"));
    }
}

// One session walks through the whole menu, so each block starts from the state the previous one
// left: paused for the options, running again after Resume, then paused once more for Home.
TEST(PauseMenu, PauseResumeRestartHomeAndTheControlOptions) {
    LevelWorld w(100);
    w.start();
    w.pressOk();
    w.e.runFrames(2);
    auto& p = *w.level.pause;
    EXPECT_FALSE(w.level.player->isKinematic()) << "the menu sits on the panel: no freeze at the start";
    p.PauseButtonClicked();
    EXPECT_TRUE(PauseMenuScript::isGamePaused);
    EXPECT_FLOAT_EQ(w.e.timeScale(), 0);
    w.e.frame(1.0f / 60);  // the menu's first frame comes with the first pause
    EXPECT_TRUE(w.level.player->isKinematic());
    EXPECT_TRUE(p.buttonsTick->activeSelf()) << "a fresh install shows the buttons option";
    EXPECT_FALSE(p.steeringTick->activeSelf());

    // Options: ticks, controls shown, stored value.
    struct Option {
        void (PauseMenuScript::*handler)();
        int stored;
        bool steering, buttons, tilt;
    };
    // A fresh install begins with the buttons option, so taking that one last makes every click
    // change the state; placed first, it would pass even if its handler did nothing.
    const Option options[] = {
        {&PauseMenuScript::SteeringOptionClicked, 1, true, false, false},
        {&PauseMenuScript::TiltOptionClicked, 3, false, false, true},
        {&PauseMenuScript::ButtonsOptionClicked, 2, false, true, false},
    };
    // No frame runs between a click and its checks: the handler itself must store the choice and
    // switch ticks and controls, as time stands still while the menu is open.
    for (const auto& o : options) {
        (p.*o.handler)();
        EXPECT_EQ(w.store().getInt("Controls", 0), o.stored);
        EXPECT_EQ(p.steeringTick->activeSelf(), o.steering);
        EXPECT_EQ(p.buttonsTick->activeSelf(), o.buttons);
        EXPECT_EQ(p.TiltTick->activeSelf(), o.tilt);
        EXPECT_EQ(p.Steering->activeSelf(), o.steering);
        EXPECT_EQ(p.LeftButton->activeSelf(), o.buttons);
        EXPECT_EQ(p.RightButton->activeSelf(), o.buttons);
    }

    p.ResumeButtonClicked();
    EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
    EXPECT_FALSE(w.level.player->isKinematic());
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
    EXPECT_FALSE(w.level.pausePanel->activeSelf());

    // Home is pressed from a second pause, so time scale and the static pause flag start out in
    // their paused state. Both must be restored before the next frame brings in the menu scene, as
    // neither belongs to a scene that gets torn down.
    p.PauseButtonClicked();
    p.HomeButtonClicked();
    EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
    w.e.frame(1.0f / 60);
    EXPECT_EQ(scene(w), "MainMenu 1");
}

// The stored 3 is the tilt option's value. OK is not pressed here, so the pause comes while the
// objective dialog is still waiting.
TEST(PauseMenu, RestartFromThePausedStateAndAStoredTiltChoice) {
    LevelWorld w(100);
    w.store().setInt("Controls", 3);
    w.start();
    w.level.pause->PauseButtonClicked();
    // The menu's first frame applies the stored choice to the ticks, so they are checked only
    // after it.
    w.e.frame(1.0f / 60);
    EXPECT_TRUE(w.level.pause->TiltTick->activeSelf());
    EXPECT_FALSE(w.level.pause->buttonsTick->activeSelf());
    w.level.pause->RestartButtonClicked();
    w.e.frame(1.0f / 60);
    EXPECT_EQ(w.e.scenes().loadCount(), 2u);
    EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
    EXPECT_FALSE(PauseMenuScript::isGamePaused);
    EXPECT_TRUE(w.level.pause->LeftButton->activeSelf() == false) << "the new scene hides the game buttons until OK";
}

TEST(ObjectiveDialog, OkStartsTheLevelAtTimeScaleOne) {
    LevelWorld w(100);
    w.start();
    // Time is stopped first so that the scale of 1 below has to come from the OK handler.
    w.e.setTimeScale(0);
    w.pressOk();
    EXPECT_FLOAT_EQ(w.e.timeScale(), 1);
    EXPECT_TRUE(GameplayScript::isGameStarted);
    EXPECT_FALSE(w.level.objectivePanel->activeSelf());
    EXPECT_TRUE(w.e.find("buttonclick")->get<AudioSource>()->isPlaying());
}

TEST(TimeTrial, CountsDownGainsCheckpointTimeAndEndsOnce) {
    struct Case {
        float leveltime;
        float addAt;  // seconds into the run when a checkpoint adds 15 s; < 0: none
        float lostBy; // the level is lost by this time
    };
    // A clock of 0 s ends the level almost at once. A clock of 3 s that gains 15 s after the first
    // second ends at 18 s, just before the 18.2 s limit.
    for (auto c : {Case{0, -1, 0.02f}, Case{3, 1, 18.2f}}) {
        LevelWorld w(500);
        // This level is outside the table, so the 500 s given to the fixture holds and the level's
        // own countdown cannot cause the loss.
        w.store().setInt("CurrentLevel", 20);
        SceneObject* clock = nullptr;
        // The fixture's "Level" has no such clock, so a scene of its own is built here. It also
        // fills w.level, which makes the checks below look at this scene's dialog.
        w.e.scenes().addCodeScene("Trial", [&](Engine& en) {
            w.level = playtest::buildLevel(en, 500);
            clock = &en.createObject("clock");
            clock->add<TextMesh>();
            clock->add<TimeTrialScript>().leveltime = c.leveltime;
        });
        w.e.scenes().switchTo(w.e.scenes().indexOf("Trial"));
        w.e.frame(1.0f / 60);
        if (c.addAt >= 0) {
            w.e.runSeconds(c.addAt);
            TimeTrialScript::currenttime += 15;
        }
        // Stops 0.3 s before the limit: 18.2 - 1 - 0.3 = 16.9 s, which with the first second makes
        // about 17.9 s, and the level must still be running.
        w.e.runSeconds(c.lostBy - std::max(c.addAt, 0.0f) - 0.3f);
        if (c.leveltime > 0) {
            EXPECT_FALSE(w.level.failDialog->activeSelf()) << c.leveltime;
        }
        // Carries the run to 0.3 s past the limit, about 18.5 s in the second case.
        w.e.runSeconds(0.6f);
        EXPECT_TRUE(w.level.failDialog->activeSelf()) << c.leveltime;
        EXPECT_FALSE(clock->get<TimeTrialScript>()->iscurrenttime);
        // Time added after the end would run out again within the following 20 s, so a clock that
        // kept counting would try to fail the level twice and log a refusal.
        TimeTrialScript::currenttime += 15;
        w.e.runSeconds(20);
        EXPECT_EQ(w.world.loggedCount("failure refused"), 0u) << "the clock ends the level once";
    }
}

}  // namespace
