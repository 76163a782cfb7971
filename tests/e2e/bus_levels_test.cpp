// Every bus level finished headless by its scripted player with each bus of
// the garage: OK on the objective, the route through the streets on the
// on-screen pedals and steering buttons, the bays, the door button, the
// passengers, the checkpoints, and the completion screen within the clock.
#include <gtest/gtest.h>

#include <string>

#include "bus_levels_level.h"
#include "matrix.h"
#include "play/gameplay_script.h"
#include "play/level_result.h"

namespace {

struct Run {
    int level;
    int bus;
};

class BusLevelBot : public ::testing::TestWithParam<Run> {};

TEST_P(BusLevelBot, TheScriptedPlayerWinsTheLevel) {
    sktest::BusLevel level(GetParam().level, GetParam().bus);
    sk::Engine& e = level.e;
    sktools::BotRunner bot(e, sktools::findBot("play"));
    // As the headless runner plays it: until the level ends, at most ten minutes of game time.
    for (int i = 0; i < 60 * 600; ++i) {
        e.frame(1.0f / 60);
        if (play::levelResult(e).outcome != play::LevelOutcome::None) break;
    }
    const play::LevelResult r = play::levelResult(e);
    EXPECT_EQ(r.outcome, play::LevelOutcome::Won) << level.world.logText();
    EXPECT_EQ(r.level, GetParam().level);
    EXPECT_GT(r.timeLeft, 0);
    RecordProperty("timeLeft", std::to_string(r.timeLeft));
    // The thresholds leave the scripted player a fifth of its time in hand with every bus.
    const GameplayScript* g = e.findOfType<GameplayScript>();
    ASSERT_NE(g, nullptr);
    EXPECT_GE(0.8f * r.timeLeft, g->star1) << "star1 at most 80 % of the time the scripted player keeps";
    EXPECT_FALSE(bot.gaveUp()) << level.world.logText();
    EXPECT_NE(e.find("Canvas/LevelComplete"), nullptr) << "the completion screen is up";
    // The stars of a bus level are stored under its number + 1, apart from the ball-run tracks'.
    EXPECT_GE(e.store().getInt("level" + std::to_string(GetParam().level + 1) + "stars", 0), 1);
    EXPECT_EQ(level.world.loggedCount("MissingReference"), 0u) << level.world.logText();
    EXPECT_FALSE(level.world.logged("bot:")) << level.world.logText();
}

std::vector<Run> allRuns() {
    std::vector<Run> runs;
    for (int l : sktest::kBusLevels)
        for (int b : sktest::busesFor(l)) runs.push_back({l, b});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Routes, BusLevelBot, ::testing::ValuesIn(allRuns()), [](const auto& i) {
    return "Level" + std::to_string(i.param.level) + "Bus" + std::to_string(i.param.bus);
});

}  // namespace
