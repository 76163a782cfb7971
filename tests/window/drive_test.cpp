// Proving Ground driven from the keyboard through the default bindings, as a
// desktop player would: the arrows hold the on-screen pedals and steering
// buttons, and the bus answers.
#include <gtest/gtest.h>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/input.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/window/input_router.h"
#include "game_types.h"
#include "test_world.h"
#include "vehicle/driving/steering_wheel.h"

namespace {

// Runs the game scene with keys sent to an InputRouter in place of a real keyboard. SetUp loads
// the build list, enters the scene and creates the router with the default bindings. A test
// changes keys, then lets time pass with seconds(), which updates the router before each engine
// frame, and reads the result from the scene: held controls, the bus's position and heading, or
// the wheel's angle. Adverts go through the shared AdService, so SetUp resets its state and
// TearDown detaches it while the engine still exists.
struct KeyboardDrive : ::testing::Test {
    sktest::TestWorld world;
    // Bound to world, so world has to be declared before it.
    sk::Engine& e = world.engine();
    std::unique_ptr<sk::InputRouter> router;
    void SetUp() override {
        skapp::registerGameTypes();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        ASSERT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground"))) << world.logText();
        router = std::make_unique<sk::InputRouter>(e, sk::Bindings::defaults());
    }
    void TearDown() override { ads::AdService::get().detach(); }
    void seconds(float s) {
        // Whole frames at 60 a second: 0.5 gives 30 steps, and any part of a frame left over is
        // dropped.
        for (int i = 0; i < static_cast<int>(s * 60); ++i) {
            router->update(1.0f / 60);
            e.frame(1.0f / 60);
        }
    }
    // A path that is not found reads as not held, so false alone does not prove a release. The
    // tests also expect true for the same pedals at another moment.
    bool held(const char* control) {
        sk::SceneObject* o = e.find(control);
        auto* t = o ? o->get<sk::PointerTrigger>() : nullptr;
        return t && t->isHeld();
    }
};

}  // namespace

TEST_F(KeyboardDrive, ArrowsHoldThePedalsAndTheBusAnswers) {
    seconds(0.1f);
    router->keyDown(sk::key::kUp);
    seconds(0.5f);
    EXPECT_FALSE(held("Canvas/Hud/Accelerator")) << "the pedals are hidden behind the objective dialog";
    // Released before the dialog closes, so the later keyDown is a fresh press.
    router->keyUp(sk::key::kUp);
    sk::SceneObject* ok = e.find("Canvas/ObjectiveDialog/OkButton");
    ASSERT_NE(ok, nullptr);
    ok->require<sk::Button>().Press();
    seconds(0.2f);

    sk::SceneObject* bus = e.findWithTag("Player");
    ASSERT_NE(bus, nullptr) << world.logText();
    const sk::Vec3 start = bus->transform().position();
    const sk::Vec3 forward = bus->transform().forward();
    router->keyDown(sk::key::kUp);
    seconds(3);
    EXPECT_TRUE(held("Canvas/Hud/Accelerator"));
    // The dot product counts only movement along the starting heading, so sinking or sliding
    // sideways adds nothing.
    const float ahead = glm::dot(bus->transform().position() - start, forward);
    EXPECT_GT(ahead, 3.0f) << "three seconds on the accelerator";

    const float yaw = bus->transform().eulerAngles().y;
    // Up is still held, so the bus keeps driving while it steers.
    router->keyDown(sk::key::kLeft);
    seconds(2);
    EXPECT_TRUE(held("Canvas/Hud/LeftButton"));
    // Headings wrap round, so they are not simply subtracted: from 2 to 350 degrees is a turn of
    // -12, not 348.
    EXPECT_LT(sk::deltaAngle(yaw, bus->transform().eulerAngles().y), -5.0f) << "Left turns the bus left";
    router->keyUp(sk::key::kLeft);
    router->keyUp(sk::key::kUp);

    router->keyDown(sk::key::kDown);
    seconds(0.5f);
    EXPECT_TRUE(held("Canvas/Hud/Brake"));
    EXPECT_FALSE(held("Canvas/Hud/Accelerator"));
    router->keyUp(sk::key::kDown);
    seconds(0.1f);
    EXPECT_FALSE(held("Canvas/Hud/Brake"));
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}

TEST_F(KeyboardDrive, InTheWheelSchemeLeftTurnsTheOnScreenWheel) {
    // No advert in the way: the pause menu would show one, and a full-screen
    // advert takes every key and pointer while it is up.
    ads::ScriptedAds(ads::AdService::get()).setFill(false);
    seconds(0.1f);
    e.find("Canvas/ObjectiveDialog/OkButton")->require<sk::Button>().Press();
    seconds(0.2f);
    // The pause menu's steering-wheel option, then back to the road.
    auto press = [&](const char* path) {
        sk::SceneObject* o = e.find(path);
        // A failed assertion leaves only this lambda, and the test carries on with the next press.
        ASSERT_NE(o, nullptr) << path;
        o->require<sk::Button>().Press();
        // Frames run after each press so that the menu can react before the next control is looked
        // up.
        seconds(0.1f);
    };
    press("Canvas/Hud/PauseButton");
    press("Canvas/PausePanel/SteeringOption");
    press("Canvas/PausePanel/Resume");
    sk::SceneObject* wheel = e.find("Canvas/Hud/Steering");
    ASSERT_NE(wheel, nullptr) << "the wheel is shown in its scheme";
    // The other test holds this button, but in the wheel scheme find no longer returns it.
    EXPECT_EQ(e.find("Canvas/Hud/LeftButton"), nullptr);
    auto* steering = wheel->get<SteeringWheel>();
    ASSERT_NE(steering, nullptr);

    router->keyDown(sk::key::kLeft);
    seconds(0.4f);
    // Left is negative. Together the two checks want a turn past 90 degrees that stays within the
    // wheel's own limit.
    EXPECT_LT(steering->GetAngle(), -90.0f) << "held Left turns the wheel as a drag round it would";
    EXPECT_GE(steering->GetAngle(), -steering->maximumSteeringAngle);
    router->keyUp(sk::key::kLeft);
    seconds(2);
    EXPECT_NEAR(steering->GetAngle(), 0.0f, 1.0f) << "let go, the wheel springs back";
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText();
}
