// The speedometer and the traffic cars' spinning wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/ui/ui_rect.h"
#include "test_world.h"
#include "vehicle/driving/speed_meter.h"
#include "vehicle/driving/wheel_rotation.h"

using sk::Vec3;

namespace {

// The needle's angle about z, from where its +x points.
float needleAngle(const sk::SceneObject& needle) {
    // Turning the x axis and measuring where it lands gives an angle from -180 to 180 degrees. The
    // largest case here, -168, still fits; a speed above 75 would wrap round.
    const Vec3 x = needle.transform().localRotation() * Vec3(1, 0, 0);
    return std::atan2(x.y, x.x) * sk::kRad2Deg;
}

TEST(SpeedMeter, ShowsThreeTimesTheSpeedAndTurnsTheNeedle) {
    struct Case {
        float stored;  // NaN: nothing stored
        const char* shown;
        float angle;
    };
    // The needle turns -0.8 degrees per unit shown, so a speed of 10 gives 30 and -24. The text
    // drops the fraction but the needle keeps it: 4.99 shows 14 while the angle comes from 14.97.
    const Case cases[] = {
        {10, "30", -24},
        {-5, "15", -12},  // reversing turns the needle the same way
        {4.99f, "14", -0.8f * 14.97f},
        {std::nanf(""), "0", 0},
        {70, "210", -168},  // no end stop
    };
    for (const Case& c : cases) {
        sktest::TestWorld tw;
        sk::Engine& e = tw.engine();
        // NaN marks the row that stores nothing, so the meter meets a missing key and must show 0.
        if (!std::isnan(c.stored)) e.store().setFloat("BusSpeed", c.stored);
        sk::SceneObject& label = e.createObject("SpeedText");
        label.add<sk::UiRect>();
        auto& text = label.add<sk::TextLabel>();
        sk::SceneObject& needle = e.createObject("Needle");
        needle.add<sk::UiRect>();
        auto& meter = e.createObject("Speedometer").add<SpeedMeter>();
        meter.busSpeedText = &text;
        meter.needle = needle.ref();
        tw.frames(1);
        EXPECT_EQ(text.text, c.shown) << c.stored;
        EXPECT_NEAR(meter.finalAngle, c.angle, 1e-3) << c.stored;
        EXPECT_NEAR(needleAngle(needle), c.angle, 1e-3) << c.stored;
    }
}

TEST(SpeedMeter, DigitsOfValuesThatDoNotFit) {
    std::string s;
    speedDigits(std::numeric_limits<float>::infinity(), s);
    EXPECT_EQ(s, "-2147483648");
    speedDigits(std::nanf(""), s);
    EXPECT_EQ(s, "-2147483648");
    // This is the largest float below 2^31, so it is the last value whose digits still fit a
    // 32-bit integer.
    speedDigits(2147483520.0f, s);
    EXPECT_EQ(s, "2147483520");
}

TEST(WheelRotation, SpinsEachWheelAboutItsOwnAxle) {
    sktest::TestWorld tw;
    sk::Engine& e = tw.engine();
    sk::SceneObject& car = e.createObject("TrafficCar");
    // The car itself is turned, so a wheel spun in world space instead of its own would end up at
    // a wrong local rotation.
    car.transform().setRotation(sk::quatFromEuler(Vec3(0, 90, 0)));
    sk::SceneObject* wheels[4];
    const char* names[4] = {"FR", "FL", "RR", "RL"};
    for (int i = 0; i < 4; ++i) {
        wheels[i] = &e.createObject(names[i], &car);
        // Mounted at different angles, so each spins about its own x.
        wheels[i]->transform().setLocalRotation(sk::quatFromEuler(Vec3(0, 0, 20.0f * static_cast<float>(i))));
    }
    auto& spin = car.add<wheelrotation>();
    spin.wheelFR = wheels[0]->ref();
    spin.wheelFL = wheels[1]->ref();
    spin.wheelRR = wheels[2]->ref();
    spin.wheelRL = wheels[3]->ref();
    tw.frames(6);  // 0.1 s: 100 degrees, whatever the car does
    for (int i = 0; i < 4; ++i) {
        // The spin stands on the right, which applies it in the wheel's own frame, before the
        // mounting angle. The wheel mounted at 0 degrees could not tell the two orders apart, but
        // the other three can.
        const sk::Quat want =
            sk::quatFromEuler(Vec3(0, 0, 20.0f * static_cast<float>(i))) * sk::angleAxis(100, Vec3(1, 0, 0));
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(glm::dot(wheels[i]->transform().localRotation(), want)), 1, 1e-5) << names[i];
    }
    spin.setEnabled(false);  // a mission stops the car
    const sk::Quat held = wheels[0]->transform().localRotation();
    tw.frames(6);
    // Exact equality is right here, because a disabled component must not touch the rotation at
    // all.
    EXPECT_EQ(wheels[0]->transform().localRotation(), held);
}

}  // namespace
