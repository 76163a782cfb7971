// The driving input at the wheel: pedals, reverse, tilt, flares, drift, reset.
#include <gtest/gtest.h>

#include "ballrun/stunt_final_position.h"
#include "driving_fixture.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/visual/lens_flare.h"

using drivingtest::DrivingWorld;
using sk::Vec3;

namespace {

// Checks the pedal mapping as a plain function, with no world or frames. The rows sit on both
// sides of its limits: at 0.11 m/s a full brake pedal still brakes, while at 0.1 m/s a
// half-pressed one already becomes throttle -0.5.
TEST(ForwardAndReverse, TheBrakePedalReversesOnlyWhenStopped) {
    struct Case {
        // Rows are filled by position, in the argument order of forwardAndReverse followed by the
        // two expected results, so a field moved here must move in each row too.
        bool continuous, control;
        float speed, throttle, brake;
        float wantThrottle, wantBrake;
    };
    const Case cases[] = {
        // rolling forwards: both pedals pass through
        {true, false, 5, 0.7f, 0.3f, 0.7f, 0.3f},
        {true, false, 0.11f, 0, 1, 0, 1},
        // (nearly) stopped: the brake pedal reverses
        {true, false, 0, 0, 1, -1, 0},
        {true, false, 0.1f, 0, 0.5f, -0.5f, 0},
        // ... and wins over the accelerator when the bus rolls back
        {true, false, -3, 0.8f, 0.5f, -0.5f, 0},
        // neither pedal (or too little of one)
        {true, false, 0, 0, 0, 0, 0},
        {true, false, 0, 0.1f, 0.1f, 0, 0},
        // accelerating while rolling backwards brakes the roll first
        {true, false, -3, 0.8f, 0, 0, 0.8f},
        {true, false, -0.1f, 0.8f, 0, 0.8f, 0},
        {true, false, 0, 1, 0.05f, 1, 0},
        // without continuous reverse a held Control key turns the brake into reverse
        {false, true, 5, 0.5f, 0.6f, -0.6f, 0},
        {false, false, 0, 0.4f, 0.6f, 0.4f, 0.6f},
    };
    for (const Case& c : cases) {
        const vehicle::Pedals p = vehicle::forwardAndReverse(c.continuous, c.control, c.speed, c.throttle, c.brake);
        // The message repeats the row's speed and pedals, since the loop gives a failure no other
        // sign of which row it came from.
        EXPECT_FLOAT_EQ(p.throttle, c.wantThrottle) << c.speed << " " << c.throttle << " " << c.brake;
        EXPECT_FLOAT_EQ(p.brake, c.wantBrake) << c.speed << " " << c.throttle << " " << c.brake;
    }
}

TEST(DrivingInput, BrakeHeldAtStandstillReversesAndPullsTheCameraIn) {
    DrivingWorld w;
    w.settle();
    EXPECT_EQ(w.bus().throttleInput, 0);
    EXPECT_EQ(w.bus().brakeInput, 0);
    // The distances expected further down are worked out from this starting value of 10.
    EXPECT_FLOAT_EQ(w.input->cameradistance()->distance, 10);

    w.hold(w.brake);
    // One step is too few to rely on: a press is handled after that step's physics, so its effect
    // on the bus is looked for a step later.
    w.steps(2);
    EXPECT_TRUE(w.input->isbrakecamera);
    // At a standstill the full brake pedal comes out as throttle -1 and brake 0, as in the table's
    // row for speed 0 and brake 1.
    EXPECT_FLOAT_EQ(w.bus().throttleInput, -1);
    EXPECT_FLOAT_EQ(w.bus().brakeInput, 0);

    w.seconds(2);
    // 0.6 m/s closer while the pedal is held.
    EXPECT_NEAR(w.camera->smoothFollowSettings.distance, 10 - 0.6f * 2, 0.05f);
    // About 8.8 m is left after the first two seconds, and the remaining 2.8 m takes under 5 s.
    // The rest of the 13 s lets the bus build up its reverse speed.
    w.seconds(13);
    EXPECT_FLOAT_EQ(w.camera->smoothFollowSettings.distance, 6) << "held at the nearest distance";
    // Speed is negative in reverse, so the bus must lie between 80% and 105% of the reverse limit,
    // with both bounds below zero.
    EXPECT_LT(w.bus().speed(), -0.8f * w.bus().maxSpeedReverse);
    EXPECT_GT(w.bus().speed(), -1.05f * w.bus().maxSpeedReverse);

    w.letGo(w.brake);
    w.seconds(3);
    EXPECT_FALSE(w.input->isbrakecamera);
    EXPECT_FLOAT_EQ(w.input->MyRaceInput, 0);
    EXPECT_NEAR(w.camera->smoothFollowSettings.distance, 6 + 0.6f * 3, 0.05f);
    // From 7.8 m the last 2.2 m takes about 3.7 s, so 5 s is enough to reach the far stop.
    w.seconds(5);
    EXPECT_FLOAT_EQ(w.camera->smoothFollowSettings.distance, 10) << "back out to the farthest";
}

TEST(DrivingInput, AcceleratorWhileRollingBackBrakesFirst) {
    DrivingWorld w;
    w.settle();
    // The velocity is set on the body itself, so the bus rolls backwards without any pedal having
    // been pressed.
    w.BusWorld::bus.body->setVelocity(-3.0f * w.busPose().forward());
    w.hold(w.accelerator);
    w.steps(3);
    // The next two checks hold only while the roll is faster than 0.1 m/s. Above that limit the
    // accelerator would already drive.
    ASSERT_LT(w.bus().speed(), -0.1f);
    EXPECT_FLOAT_EQ(w.bus().throttleInput, 0);
    EXPECT_FLOAT_EQ(w.bus().brakeInput, 1);

    // The count caps the wait, so a bus that never slows fails the checks below instead of hanging
    // the test. The two steps after the loop let the input act on the new speed.
    for (int i = 0; i < 200 && w.bus().speed() < -0.1f; ++i) w.steps(1);
    w.steps(2);
    EXPECT_FLOAT_EQ(w.bus().throttleInput, 1);
    EXPECT_FLOAT_EQ(w.bus().brakeInput, 0);
    w.seconds(2);
    EXPECT_GT(w.bus().speed(), 1);
}

TEST(DrivingInput, TiltSteersUntilAButtonSteers) {
    DrivingWorld w;
    auto& tilt = drivingtest::bindClick(drivingtest::addControl(w.engine(), "Tilt", sk::Vec2(640, 600)),
                                        sk::bindingTo(*w.input, "SetTilt"));
    auto& left = drivingtest::addControl(w.engine(), "LeftButton", sk::Vec2(100, 150));
    drivingtest::bindPress(left, sk::bindingTo(*w.input, "SetSteerInput", sk::OpArg::ofFloat(-0.5f)),
                           sk::bindingTo(*w.input, "SetSteerInput", sk::OpArg::ofFloat(0)));
    w.steps(1);
    // The flag is static and so shared by all inputs. Checking it here shows that the tilt starts
    // off and that the click turns it on.
    EXPECT_FALSE(VehicleStandardInput::istilt);

    sk::Input& in = w.engine().input();
    in.setAcceleration(Vec3(1.6f, 0, -0.5f));
    tilt.Press();
    w.steps(3);
    EXPECT_TRUE(VehicleStandardInput::istilt);
    // The input keeps the raw 1.6, and the limit to -1..1 applies on the way to the bus. A reading
    // within the range, such as 0.25 below, passes unchanged.
    EXPECT_FLOAT_EQ(w.input->MySteerInput, 1.6f);
    EXPECT_FLOAT_EQ(w.bus().steerInput, 1) << "beyond 1 g steers exactly full right";
    in.setAcceleration(Vec3(-2.5f, 0, -0.5f));
    w.steps(3);
    EXPECT_FLOAT_EQ(w.bus().steerInput, -1);
    in.setAcceleration(Vec3(0.25f, 0, -0.9f));
    w.steps(3);
    EXPECT_FLOAT_EQ(w.bus().steerInput, 0.25f);

    w.hold(&left);
    w.steps(2);
    // The tilt changes after the button press, so a tilt still in charge would show up as 0.9
    // instead of the button's -0.5.
    in.setAcceleration(Vec3(0.9f, 0, -0.4f));
    w.steps(3);
    EXPECT_FALSE(VehicleStandardInput::istilt);
    EXPECT_FLOAT_EQ(w.bus().steerInput, -0.5f) << "the tilt no longer steers";
}

TEST(DrivingInput, BackLightsGlowWhileTheRaceInputIsNegative) {
    DrivingWorld w;
    sk::SceneObject& body = w.engine().createObject("body", w.BusWorld::bus.root);
    sk::SceneObject& flare = w.engine().createObject("BackLightFlare", &body);
    sk::SceneObject& glow = w.engine().createObject("Glow", &flare);
    auto& outer = flare.add<sk::LensFlare>();
    auto& inner = glow.add<sk::LensFlare>();
    // Both flares start switched off, so a lit one can only be the work of the negative race
    // input.
    outer.setEnabled(false);
    inner.setEnabled(false);
    auto& reverse = drivingtest::addControl(w.engine(), "Reverse", sk::Vec2(800, 150));
    drivingtest::bindPress(reverse, sk::bindingTo(*w.input, "SetRaceInput", sk::OpArg::ofFloat(-1)),
                           sk::bindingTo(*w.input, "SetRaceInput", sk::OpArg::ofFloat(0)));

    w.hold(&reverse);
    w.steps(1);
    EXPECT_TRUE(outer.isShown());
    EXPECT_TRUE(inner.isShown());
    w.letGo(&reverse);
    w.steps(1);
    EXPECT_FALSE(outer.isShown());
    EXPECT_FALSE(inner.isShown());

    // A bus without the flare's first child: the value is stored all the same.
    w.engine().destroy(glow);
    w.steps(1);
    w.hold(&reverse);
    w.steps(1);
    EXPECT_FLOAT_EQ(w.input->MyRaceInput, -1);
    // With the inner flare gone the outer one stays dark as well, although the value -1 has been
    // stored.
    EXPECT_FALSE(outer.isShown());
}

TEST(DrivingInput, DriftButtonTogglesTractionControl) {
    DrivingWorld w;
    sk::SceneObject& indicator = w.engine().createObject("DriftOn");
    indicator.setActive(false);
    w.input->drifton = indicator.ref();
    // Traction control and the indicator work as opposites, so the test starts with one on and the
    // other off and expects each press to swap both.
    w.bus().tcEnabled = true;
    auto& drift = drivingtest::bindClick(drivingtest::addControl(w.engine(), "Drift", sk::Vec2(640, 500)),
                                         sk::bindingTo(*w.input, "DriftButtonClicked"));
    w.steps(1);

    drift.Press();
    w.steps(1);
    EXPECT_TRUE(indicator.activeSelf());
    EXPECT_FALSE(w.bus().tcEnabled) << "the first press of a level turns drifting on";
    drift.Press();
    w.steps(1);
    EXPECT_FALSE(indicator.activeSelf());
    EXPECT_TRUE(w.bus().tcEnabled);
}

TEST(DrivingInput, ReturnKeyResetsTheBusAtTheNextStep) {
    DrivingWorld w;
    w.settle();
    const float y = w.busPose().position().y;
    w.engine().input().pressKey(sk::key::kReturn);
    w.steps(1);
    w.engine().input().releaseKey(sk::key::kReturn);
    // The key press merely marks the reset as pending. The bus is moved in a later step, which
    // also clears the mark.
    EXPECT_TRUE(w.input->resetPending());
    w.steps(2);
    EXPECT_FALSE(w.input->resetPending());
    EXPECT_GT(w.busPose().position().y, y + 1.3f) << "lifted 1.6 m to be put down upright";
}

TEST(DrivingInput, FinishedStuntLevelHoldsLeftLockAndHandbrake) {
    DrivingWorld w;
    w.steps(1);
    w.input->SetSteerInput(0.5f);
    // This flag is static and outlives the world, so it has to go back to false before the test
    // ends or later tests would start with a locked bus.
    StuntFinalPosition::isOver = true;
    w.steps(2);
    EXPECT_FLOAT_EQ(w.bus().steerInput, -1);
    EXPECT_FLOAT_EQ(w.bus().handbrakeInput, 1);
    StuntFinalPosition::isOver = false;
    w.steps(2);
    // The steering of 0.5 set before the level ended comes back by itself, so the lock overrides
    // the stored value without overwriting it.
    EXPECT_FLOAT_EQ(w.bus().steerInput, 0.5f);
    EXPECT_FLOAT_EQ(w.bus().handbrakeInput, 0);
}

TEST(DrivingInput, TheEditorDrivesByKeyboardAndIgnoresThePedals) {
    DrivingWorld w;
    w.engine().platform().setKind(sk::PlatformKind::Editor);
    w.settle();
    w.hold(w.brake);
    w.engine().input().pressKey(sk::key::kUp);
    w.engine().input().pressKey(sk::key::kRight);
    w.steps(2);
    // The held brake pedal alone would give throttle -1 at a standstill, so a throttle of 1 shows
    // that the Up key counts and the pedal does not.
    EXPECT_FLOAT_EQ(w.bus().throttleInput, 1);
    EXPECT_FLOAT_EQ(w.bus().brakeInput, 0);
    EXPECT_FLOAT_EQ(w.bus().steerInput, 1);
}

}  // namespace
