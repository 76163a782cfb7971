// Proving Ground won as the "play" bot plays it, with each bus of the garage:
// up the avenue with the on-screen pedals into the finish bay, the engine's
// note rising as the bus gathers speed.
#include <gtest/gtest.h>

#include "bots/player.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/ui/widgets.h"
#include "play/finish_zone.h"
#include "play/gameplay_script.h"
#include "matrix.h"
#include "proving_ground_level.h"

namespace {

struct ProvingGroundRoute : ::testing::TestWithParam<int>, sktest::ProvingGroundLevel {};

TEST_P(ProvingGroundRoute, ThePlayBotDrivesTheChosenBusIntoTheFinishBay) {
    const int n = GetParam();
    e.store().setInt("SelectedBus", n);
    e.store().setInt("CurrentLevel", 0);
    ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
    sktools::BotRunner bot(e, sktools::findBot("play"));
    auto* finish = e.find("Finish")->get<FinishZone>();
    ASSERT_NE(finish, nullptr);
    sk::SceneObject* bus = e.find("Cars/Bus" + std::to_string(n));
    ASSERT_NE(bus, nullptr);
    auto& engineSound = e.require("EngineSound").require<sk::AudioSource>();
    EXPECT_TRUE(engineSound.isPlaying());
    e.runSeconds(8);
    EXPECT_FALSE(finish->finished()) << "the finish is up the avenue, not on the pad";
    EXPECT_GT(engineSound.pitch, 1.0f) << "the engine note rises with the speed";
    EXPECT_GT(engineSound.volume, 0.35f);
    for (int i = 0; i < 60 * 90 && !GameplayScript::isGameComplete; ++i) e.frame(1.0f / 60);
    ASSERT_TRUE(finish->finished()) << world.logText();
    EXPECT_TRUE(e.find("Canvas/LevelComplete")) << "won, not lost: " << world.logText();
    auto* g = e.findOfType<GameplayScript>();
    EXPECT_GT(g->currentTime, 20.0f) << "with time to spare";
    EXPECT_EQ(e.store().getInt("CurrentLevel", -1), 1) << "the win stores the next level";
    // Stopped in the bay: right of the lane, alongside the shelter, frozen there.
    const sk::Vec3 at = bus->transform().position();
    EXPECT_GT(at.x, 2.0f);
    EXPECT_LT(at.x, 7.0f);
    EXPECT_NEAR(at.z, 378.0f, 16.0f);
    EXPECT_TRUE(bus->require<sk::RigidBody>().isKinematic());
    EXPECT_EQ(e.require("LevelCompleteSound").require<sk::AudioSource>().playCount(), 1);
    EXPECT_EQ(e.require("DoorSound").require<sk::AudioSource>().playCount(), 1);
    // The bus stays in the trigger: the finish fires once.
    e.runSeconds(3);
    EXPECT_EQ(world.loggedCount("finish reached: Finish"), 1u);
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

// Proving Ground counts as level 2 for the sampled matrix.
INSTANTIATE_TEST_SUITE_P(EveryBus, ProvingGroundRoute, ::testing::ValuesIn(sktest::busesFor(2)));

}  // namespace
