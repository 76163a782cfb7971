// The test level played headless from its scene file, as a player would.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/player.h"
#include "engine/anim/animator.h"
#include "engine/save_store.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera.h"
#include "play/gameplay_script.h"
#include "proving_ground_level.h"

namespace {

// Each test plays the level through its on-screen controls and judges it by what the scene, the
// store and the log then show. The fixture's constructor has already loaded the level, so a test
// that wants another bus writes SelectedBus to the store and switches to the same scene again
// before it looks up any objects. A bot or a Player then works the controls while the test
// advances the engine, and nothing moves between those calls. The world is new for each test, but
// GameplayScript::isGameComplete and the advert service are shared by the whole process.
struct ProvingGround : ::testing::Test, sktest::ProvingGroundLevel {};

TEST_F(ProvingGround, TheClockRunsOutTheFailureScreenShowsAndHomeGoesToTheMainMenu) {
    sktools::BotRunner bot(e, sktools::findBot("timeout"));
    e.runFrames(2);
    auto* g = e.findOfType<GameplayScript>();
    ASSERT_NE(g, nullptr);
    // Exactly 90 after two frames: the clock stands still until the objective's OK.
    EXPECT_FLOAT_EQ(g->currentTime, 90) << "a fresh install plays the first entry of the level table";
    EXPECT_EQ(g->leveltext->text, "Level 1");
    EXPECT_FALSE(e.find("Canvas/Hud/PauseButton")) << "game buttons wait for OK";
    // At most 6000 frames, 100 s of play: the 90 s clock plus 10 s for the bot's presses.
    for (int i = 0; i < 60 * 100 && !bot.finished(); ++i) e.frame(1.0f / 60);
    EXPECT_TRUE(bot.finished());
    EXPECT_FALSE(world.logged("bot: gave up waiting")) << world.logText();
    e.runFrames(2);
    EXPECT_EQ(e.scenes().activeName(), "MainMenu 1");
    EXPECT_NE(e.find("Canvas/MainMenuButtons/Play"), nullptr);
    // Read through the class, as g belonged to the level's scene, which has been left by now.
    EXPECT_TRUE(GameplayScript::isGameComplete);
    e.runFrames(60 * 20);
    EXPECT_TRUE(world.logged("Closed rewarded from: Skarrowdelve House Ads -> Completed True"));
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

TEST_F(ProvingGround, ABotDrivesTheChosenBusWithTheOnScreenPedals) {
    e.store().setInt("SelectedBus", 2);  // as the garage leaves it
    ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
    sktools::BotRunner bot(e, sktools::findBot("drive"));
    e.runFrames(30);
    sk::SceneObject* bus = e.find("Cars/Bus2");
    ASSERT_NE(bus, nullptr) << "the chosen bus is the one driven";
    EXPECT_EQ(e.find("Cars/Bus1"), nullptr) << "the other buses stay parked and hidden";
    sk::Vec3 start = bus->transform().position();
    e.runSeconds(13);
    float speed = e.store().getFloat("BusSpeed", 0);
    EXPECT_GT(speed, 8.0f) << "12 s on the accelerator";
    auto* digits = e.find("Canvas/Hud/Speedometer/Digits")->get<sk::TextLabel>();
    // The dial shows three times the speed, unsigned and cut to a whole number: 8.5 gives 25.5 and
    // reads "25". No frame runs between reading the store and the label, so both belong to the
    // same moment.
    EXPECT_EQ(digits->text, std::to_string(static_cast<int>(std::fabs(3 * speed))));
    EXPECT_GT(sk::magnitude(bus->transform().position() - start), 50.0f);
    for (int i = 0; i < 60 * 20 && !bot.finished(); ++i) e.frame(1.0f / 60);
    EXPECT_TRUE(bot.finished());
    sk::Vec3 p = bus->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The height of the up vector is the cosine of the tilt, so 0.95 allows a lean of about 18
    // degrees.
    EXPECT_GT(bus->transform().up().y, 0.95f) << "still on its wheels";
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

// The nitro button lights the flames of the bus being driven, whichever the
// garage chose, and no other bus's.
TEST_F(ProvingGround, TheNitroButtonLightsTheDrivenBussFlames) {
    e.store().setInt("SelectedBus", 3);
    ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
    sktools::Player player(e);
    e.runFrames(2);
    // The driving controls stay hidden until this press, so the nitro button could not be held
    // before it.
    ASSERT_TRUE(player.press("Canvas/ObjectiveDialog/OkButton"));
    e.runFrames(5);
    sk::SceneObject* bus = e.find("Cars/Bus3");
    ASSERT_NE(bus, nullptr) << "bus 3 is driven";
    sk::SceneObject* flame = bus->findChild("Afterburner1");
    ASSERT_NE(flame, nullptr);
    // Reached through its parent, because find() returns null for the hidden buses.
    sk::SceneObject* other = e.find("Cars")->child(0).findChild("Afterburner1");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(flame->activeSelf());
    // The flame's own switch is compared, since a hidden bus would make its flames inactive in the
    // hierarchy whatever the button did.
    const bool otherBefore = other->activeSelf();
    const float fov = sk::mainCamera(e)->fieldOfView;

    ASSERT_TRUE(player.hold("Canvas/Hud/Nitro"));
    e.runFrames(30);
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_TRUE(bus->findChild("Afterburner2")->activeSelf());
    EXPECT_EQ(other->activeSelf(), otherBefore) << "the parked first bus's flames are left alone";
    EXPECT_GT(sk::mainCamera(e)->fieldOfView, fov) << "the boost acts";

    ASSERT_TRUE(player.release("Canvas/Hud/Nitro"));
    e.runFrames(2);
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_EQ(other->activeSelf(), otherBefore);
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

// The driven bus pulls into the bay: its doors swing open as the level is
// won and shut again a few seconds on, as at a stop of the bus levels.
TEST_F(ProvingGround, TheDrivenBussDoorsOpenAtTheFinishAndShutAgain) {
    e.store().setInt("SelectedBus", 2);  // three doors
    e.store().setInt("CurrentLevel", 0);
    ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
    sktools::BotRunner bot(e, sktools::findBot("play"));
    sk::SceneObject* bus = e.find("Cars/Bus2");
    ASSERT_NE(bus, nullptr);
    auto* doors = bus->get<sk::Animator>();
    ASSERT_NE(doors, nullptr);
    // One leaf from each door, a mix of fore and aft ones.
    const char* leaves[] = {"body/Bus/DoorFront/LeafFore", "body/Bus/DoorMiddle/LeafAft", "body/Bus/DoorRear/LeafFore"};
    auto swung = [&](const char* leaf) {
        sk::SceneObject* o = bus->findChild(leaf);
        EXPECT_NE(o, nullptr) << leaf;
        // The leaf's turn from its shut pose, in degrees, whichever way it swings.
        const float w = o ? std::fmin(1.0f, std::fabs(o->transform().localRotation().w)) : 2.0f;
        // w is the cosine of half the turn: 0.7071 gives 2 * 0.7854 rad, or 90 degrees. Its sign
        // is dropped because a quaternion and its negative are the same rotation, and it is capped
        // at 1 so that rounding cannot make acos return NaN. A missing leaf has w = 2 and yields
        // -1.
        return w > 1.0f ? -1.0f : 2 * std::acos(w) * 57.29578f;
    };
    e.runSeconds(5);
    EXPECT_EQ(doors->currentState(), "closed") << "shut while driving";
    for (int i = 0; i < 60 * 90 && !GameplayScript::isGameComplete; ++i) e.frame(1.0f / 60);
    ASSERT_TRUE(GameplayScript::isGameComplete) << world.logText();
    e.runSeconds(1);
    EXPECT_TRUE(doors->getBool("door"));
    for (const char* leaf : leaves) EXPECT_NEAR(swung(leaf), 90.0f, 1.0f) << leaf << " open in the bay";
    // Five seconds after the win in all, enough for the doors to have finished swinging shut, not
    // just begun.
    e.runSeconds(4);
    EXPECT_FALSE(doors->getBool("door"));
    EXPECT_EQ(doors->currentState(), "closed");
    for (const char* leaf : leaves) EXPECT_NEAR(swung(leaf), 0.0f, 1.0f) << leaf << " shut again";
    EXPECT_EQ(e.require("DoorSound").require<sk::AudioSource>().playCount(), 1);
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

}  // namespace
