// The on-screen steering wheel under a finger: turning, the dead zone at the
// centre, the limit, and springing back on release.
#include <gtest/gtest.h>

#include <cmath>

#include "driving_fixture.h"

using drivingtest::DrivingWorld;
using sk::Vec2;

namespace {

class SteeringWheelTest : public ::testing::Test {
protected:
    DrivingWorld w{{.bus = {}, .steeringWheel = true}};
    static constexpr int kFinger = 3;

    void SetUp() override { w.engine().runFrames(1); }
    Vec2 centre() const { return w.wheel->centerPoint; }
    // A point on the wheel, `clock` degrees clockwise from its top.
    Vec2 onRim(float clock, float radius = 100) const {
        return centre() + radius * Vec2(std::sin(clock * sk::kDeg2Rad), std::cos(clock * sk::kDeg2Rad));
    }
    void down(Vec2 p) { frameAfter([&] { w.pointer().pointerDown(kFinger, p); }); }
    void move(Vec2 p) { frameAfter([&] { w.pointer().pointerMove(kFinger, p); }); }
    void up(Vec2 p) { frameAfter([&] { w.pointer().pointerUp(kFinger, p); }); }
    template <class Fn>
    void frameAfter(Fn fn) {
        fn();
        w.engine().runFrames(1);
    }
    // Where the image's top points on the screen.
    Vec2 imageTop() const {
        sk::Vec3 up = w.wheelImage->transform().localRotation() * sk::Vec3(0, 1, 0);
        return Vec2(up.x, up.y);
    }
};

TEST_F(SteeringWheelTest, CentreIsTheImagesCentreOnScreen) {
    EXPECT_FLOAT_EQ(centre().x, 200);
    EXPECT_FLOAT_EQ(centre().y, 200);
    EXPECT_EQ(w.wheel->rectT.get(), w.wheelImage->get<sk::UiRect>());
    EXPECT_NE(w.wheelImage->get<sk::PointerTrigger>(), nullptr) << "the handlers are registered on the image";
}

TEST_F(SteeringWheelTest, DraggingRoundTurnsTheWheelUpToItsLimit) {
    down(onRim(5));
    EXPECT_TRUE(w.wheel->wheelBeingHeld);
    EXPECT_NEAR(w.wheel->wheelPrevAngle, 5, 1e-4);
    for (float a = 15; a <= 175; a += 10) move(onRim(a));
    EXPECT_NEAR(w.wheel->wheelAngle, 170, 1e-3);
    // Drags are handled after the frame's every-frame work, so the image and
    // the input follow in the next frame.
    w.engine().runFrames(1);
    EXPECT_NEAR(w.input->MySteerInput, 170.0f / 200.0f, 1e-5) << "the angle goes to the input every frame";

    // Past the bottom the pointer's angle from the top falls again, and on the
    // left half that still turns the wheel right; the step across the bottom
    // itself measures no change.
    move(onRim(185));
    EXPECT_NEAR(w.wheel->wheelAngle, 170, 1e-3);
    move(onRim(195));
    move(onRim(205));
    EXPECT_NEAR(w.wheel->wheelAngle, 190, 1e-3);
    for (float a = 215; a <= 305; a += 10) move(onRim(a));
    EXPECT_FLOAT_EQ(w.wheel->wheelAngle, 200) << "held at the limit";
    w.steps(2);
    EXPECT_FLOAT_EQ(w.bus().steerInput, 1);
    move(onRim(295));
    EXPECT_NEAR(w.wheel->wheelAngle, 190, 1e-3) << "turning back leaves the limit at once";
    w.engine().runFrames(1);

    const Vec2 top = imageTop();
    EXPECT_NEAR(top.x, std::sin(190 * sk::kDeg2Rad), 1e-4) << "the image turns clockwise with the wheel";
    EXPECT_NEAR(top.y, std::cos(190 * sk::kDeg2Rad), 1e-4);
}

TEST_F(SteeringWheelTest, TurningLeftOnTheLeftHalf) {
    down(onRim(-10));
    for (float a = -20; a >= -120; a -= 10) move(onRim(a));
    EXPECT_NEAR(w.wheel->wheelAngle, -110, 1e-3);
    for (float a = -130; a >= -300; a -= 10) move(onRim(a));
    EXPECT_FLOAT_EQ(w.wheel->wheelAngle, -200);
    w.steps(2);
    EXPECT_FLOAT_EQ(w.bus().steerInput, -1);
}

TEST_F(SteeringWheelTest, NearTheCentreTheWheelDoesNotTurn) {
    down(onRim(90, 60));
    move(onRim(45, 60));
    const float before = w.wheel->wheelAngle;
    EXPECT_NEAR(before, -45, 1e-3);
    // Straight through the middle, every event within 20 pixels of it.
    move(centre() + Vec2(12, 8));
    move(centre() + Vec2(0, -15));
    move(centre() + Vec2(-12, 5));
    EXPECT_FLOAT_EQ(w.wheel->wheelAngle, before);
    // The pointer's angle is still taken there.
    EXPECT_NEAR(w.wheel->wheelPrevAngle, w.wheel->pointerAngle(centre() + Vec2(-12, 5)), 1e-4);
}

TEST_F(SteeringWheelTest, ReleasedAt150ItIsBackInThreeQuartersOfASecond) {
    down(onRim(0));
    for (float a = 10; a <= 150; a += 10) move(onRim(a));
    ASSERT_NEAR(w.wheel->wheelAngle, 150, 1e-3);
    w.engine().runFrames(30);
    EXPECT_NEAR(w.wheel->wheelAngle, 150, 1e-3) << "held, it stays";

    w.pointer().pointerUp(kFinger, onRim(150));
    w.engine().runFrames(1);  // the release is handled after this frame's every-frame work
    EXPECT_FALSE(w.wheel->wheelBeingHeld);
    EXPECT_NEAR(w.wheel->wheelAngle, 150, 1e-3);
    w.engine().runFrames(44);  // 200 degrees per second
    EXPECT_NEAR(w.wheel->wheelAngle, 150 - 44 * 200.0f / 60.0f, 1e-2);
    w.engine().runFrames(2);
    EXPECT_EQ(w.wheel->wheelAngle, 0);
    EXPECT_EQ(w.input->MySteerInput, 0);
    EXPECT_NEAR(imageTop().x, 0, 1e-6);
}

TEST_F(SteeringWheelTest, WithoutAnInputItOnlyTurnsTheImage) {
    w.wheel->InputController = nullptr;
    w.input->SetSteerInput(0.3f);
    down(onRim(0));
    move(onRim(30));
    move(onRim(60));
    EXPECT_NEAR(w.wheel->wheelAngle, 60, 1e-3);
    w.engine().runFrames(1);
    EXPECT_FLOAT_EQ(w.input->MySteerInput, 0.3f);
    EXPECT_NEAR(imageTop().x, std::sin(60 * sk::kDeg2Rad), 1e-4);
}

}  // namespace
