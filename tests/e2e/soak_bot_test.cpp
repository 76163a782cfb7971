// The soak bot on the test level: it plays (drives, pauses, resumes) on its own
// for minutes without an error, reports its minutes, and notices a pose that is
// not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bots/player.h"
#include "proving_ground_level.h"


namespace {

// Runs the bot in simulated time and judges it by the log, the two engine clocks and the bus's
// position. The level base supplies the engine e and the world; a BotRunner built on e attaches
// the bot, and stepping frames then lets it play.
struct SoakOnProvingGround : ::testing::Test, sktest::ProvingGroundLevel {};

TEST_F(SoakOnProvingGround, PlaysForMinutesWithoutAnError) {
    ASSERT_NE(sktools::findBot("soak"), nullptr);
    sktools::BotRunner bot(e, sktools::findBot("soak"));
    e.runFrames(2);
    sk::SceneObject* bus = e.find("Cars/Bus1");
    ASSERT_NE(bus, nullptr);
    const sk::Vec3 start = bus->transform().position();
    float farthest = 0;
    for (int second = 0; second < 5 * 60; ++second) {
        e.runSeconds(1);
        // Looked up again every second, so no pointer is held across frames; a second with no bus
        // leaves the maximum as it was.
        if (sk::SceneObject* b = e.find("Cars/Bus1"))
            farthest = std::fmax(farthest, sk::magnitude(b->transform().position() - start));
    }
    EXPECT_FALSE(bot.finished());
    EXPECT_EQ(world.loggedCount("error: "), 0u) << world.logText();
    // 300 s give one report at the start and one at each of the five full minutes.
    EXPECT_EQ(world.loggedCount("soak: minute "), 6u) << "minute 0 to minute 5";
    EXPECT_TRUE(world.logged("soak: minute 5, rss ")) << world.logText();
    EXPECT_EQ(e.scenes().activeName(), "Proving Ground");
    EXPECT_GT(farthest, 10.0f) << "it drove the bus";
    // Unscaled time runs on through a pause, so the gap between the clocks is the time lost to
    // pausing: over 5 s, yet under 70% of the run.
    EXPECT_LT(e.time().time, e.time().unscaledTime - 5) << "it paused now and then";
    EXPECT_GT(e.time().time, e.time().unscaledTime * 0.3) << "and resumed";
}

TEST_F(SoakOnProvingGround, ReportsAPoseThatIsNotANumber) {
    sktools::BotRunner bot(e, sktools::findBot("soak"));
    e.runSeconds(2);
    EXPECT_EQ(world.loggedCount("NaN pose on"), 0u);
    sk::SceneObject& probe = e.createObject("Probe", e.find("Cars"));
    probe.transform().setLocalPosition(sk::Vec3(0, std::numeric_limits<float>::quiet_NaN(), 0));
    e.runSeconds(1);
    EXPECT_TRUE(world.logged("error: soak: NaN pose on Cars/Probe at frame ")) << world.logText();
}

}  // namespace
