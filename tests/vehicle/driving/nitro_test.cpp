// Nitro under the player's thumb: the push, the flames and the wider view.
#include <gtest/gtest.h>

#include "driving_fixture.h"
#include "vehicle/driving/vehicle_nitro.h"

using drivingtest::DrivingWorld;
using sk::Vec3;

namespace {

// Each test gets its own bus, nitro and button. A press travels from the finger through the
// button's trigger to the nitro's down and up handlers, so the tests cover the bindings as well as
// the boost.
class NitroTest : public ::testing::Test {
protected:
    DrivingWorld w;
    sk::SceneObject* flame1 = nullptr;
    sk::SceneObject* flame2 = nullptr;
    sk::SceneObject* button = nullptr;
    VehicleNitro* nitro = nullptr;

    void SetUp() override {
        sk::SceneObject* root = w.BusWorld::bus.root;
        // The flames are found by name when the nitro is created.
        flame1 = &w.engine().createObject("Afterburner1", root);
        flame2 = &w.engine().createObject("Afterburner2", root);
        nitro = &root->add<VehicleNitro>();
        nitro->startLook = 60;
        nitro->EndLook = 80;
        // The lens starts at the same 60 degrees as the nitro's resting view, so any change in the
        // view comes from the boost.
        w.lens->fieldOfView = 60;
        button = &drivingtest::addControl(w.engine(), "NitroButton", sk::Vec2(1150, 320));
        drivingtest::bindPress(*button, sk::bindingTo(*nitro, "NitroButtonClickedDown1"),
                               sk::bindingTo(*nitro, "NitroButtonClickedUp1"));
        w.settle();
    }
    float fov() const { return w.lens->fieldOfView; }
};

TEST_F(NitroTest, HeldFromStandstillItPushesAndWidensTheView) {
    EXPECT_EQ(nitro->MainCameraController.get(), w.camera);
    EXPECT_FALSE(flame1->activeSelf()) << "the flames are out from the first frame";
    EXPECT_FALSE(flame2->activeSelf());
    // The speed bounds after one second of boost assume a start from rest.
    ASSERT_NEAR(w.bus().speed(), 0, 0.05f);

    w.hold(button);
    w.steps(1);  // the press lands after this frame's physics
    EXPECT_TRUE(flame1->activeSelf());
    EXPECT_TRUE(flame2->activeSelf());
    EXPECT_TRUE(VehicleNitro::NitroClicked);
    // The push begins with the step after the press, so exactly 12 steps of 0.02 s count: 60 + 9.6
    // gives 69.6 degrees.
    w.steps(12);
    EXPECT_TRUE(nitro->isNitro);
    EXPECT_NEAR(fov(), 60 + 40 * 12 * 0.02f, 0.01f) << "40 degrees per second";
    // That makes 50 steps, or one second. The view needs just half of it to widen by 20 degrees.
    w.steps(38);
    EXPECT_FLOAT_EQ(fov(), 80) << "held at the boost's view";
    // 10 m/s² for a second, less what the tyres and the air take.
    EXPECT_GT(w.bus().speed(), 8.5f);
    EXPECT_LT(w.bus().speed(), 10.2f);

    w.letGo(button);
    w.steps(1);
    EXPECT_FALSE(flame1->activeSelf());
    EXPECT_FALSE(flame2->activeSelf());
    w.steps(5);
    EXPECT_FALSE(nitro->isNitro);
    EXPECT_NEAR(fov(), 80 - 60 * 5 * 0.02f, 0.01f) << "60 degrees per second";
    // After five steps the view is at 74 degrees, and the last 14 take less than a quarter of a
    // second.
    w.seconds(0.5f);
    EXPECT_EQ(fov(), 60) << "narrowed back exactly to rest";
}

TEST_F(NitroTest, AtTheSpeedLimitItStopsPushingButKeepsTheView) {
    // At about 10 m/s² the bus reaches 3 m/s in some 0.3 s, when the view has widened by roughly
    // 12 of its 20 degrees.
    nitro->maxVelocity = 3;
    w.hold(button);
    w.seconds(1);
    const float wide = fov();
    EXPECT_GT(wide, 65);
    EXPECT_LT(wide, 80) << "the limit came before the full view";
    w.seconds(2);
    EXPECT_GT(w.bus().speed(), 2.8f);
    EXPECT_LT(w.bus().speed(), 3.3f);
    EXPECT_TRUE(nitro->isNitro);
    EXPECT_NEAR(fov(), wide, 1.0f) << "the view stays as wide as it got";
}

TEST_F(NitroTest, ImpulseModeOnlyLightsTheFlames) {
    nitro->mode = VehicleNitro::Mode::Impulse;
    w.hold(button);
    w.seconds(1);
    EXPECT_TRUE(flame1->activeSelf());
    EXPECT_FALSE(nitro->isNitro);
    EXPECT_NEAR(w.bus().speed(), 0, 0.05f);
    EXPECT_EQ(fov(), 60);
    w.letGo(button);
    w.steps(1);
    EXPECT_FALSE(flame1->activeSelf());
}

TEST_F(NitroTest, BoostingWhileReversingFirstSlowsTheBackwardRoll) {
    w.BusWorld::bus.body->setVelocity(-4.0f * w.busPose().forward());
    // The step brings the reported speed up to date with the velocity just set, before it is read
    // as the starting point.
    w.steps(1);
    const float before = w.bus().speed();
    ASSERT_LT(before, -3.5f);
    w.hold(button);
    // Roughly 2 m/s is gained in 0.2 s, which halves the roll but leaves the bus moving backwards.
    // The further half second carries it past zero.
    w.seconds(0.2f);
    EXPECT_GT(w.bus().speed(), before + 1.5f);
    EXPECT_LT(w.bus().speed(), 0);
    w.seconds(0.5f);
    EXPECT_GT(w.bus().speed(), 0);
}

}  // namespace
