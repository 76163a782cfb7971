// A path-moved car meets a stop zone the way traffic does: the zone pauses the
// car that enters, the car waits inside, and once resumed it leaves.
#include "motion_fixture.h"

using namespace sk;

namespace sktest {
namespace {

// Holds every car that enters, as a stop zone does.
class HoldingZone : public Behaviour {
    SK_TYPE(HoldingZone, Behaviour)
public:
    int held = 0;
    void triggerEnter(Collider& other) override {
        other.object().require<PathMover>().Pause();
        ++held;
    }
};

// The ways to carry the car: moving a collider by its transform alone, or through a kinematic,
// interpolated body. Trigger events and the stopping place must be the same for both.
enum class Carrier { BareTransform, KinematicBody };

class CarInZone : public MotionTest, public ::testing::WithParamInterface<Carrier> {};

TEST_P(CarInZone, EntersWaitsInsideAndLeavesOnceResumed) {
    // Spans x = -1 to 1, across the car's path at the same height.
    SceneObject& zone = volume("zone", {0, 0.5f, 0}, {2, 2, 2});
    auto& zoneLog = zone.add<Recorder>();
    auto& hold = zone.add<HoldingZone>();
    SceneObject& car = engine().createObject("car");
    car.setTag("trafficstop");
    // Parked well clear of the zone, and not on the path's start, until enabling puts it at x =
    // -10.
    car.transform().setPosition({-30, 0.5f, 0});
    if (GetParam() == Carrier::KinematicBody) {
        auto& rb = car.add<RigidBody>();
        rb.setKinematic(true);
        rb.setInterpolation(Interpolation::Interpolate);
    }
    // The 2 m length lies along local Z. Facing +X, the car reaches 1 m ahead of and behind its
    // centre.
    car.add<BoxCollider>().setSize({1, 1, 2});
    auto& carLog = car.add<Recorder>();
    auto& m = car.add<PathMover>();
    m.points = {{-10, 0.5f, 0}, {10, 0.5f, 0}};
    m.speed = 5;
    m.setEnabled(false);
    steps(2);
    m.setEnabled(true);

    // Contact is due after about 8 m, or 80 steps of 0.1 m; the limit of 150 steps ends the loop
    // if no enter event comes.
    for (int i = 0; i < 150 && hold.held == 0; ++i) steps(1);
    ASSERT_EQ(hold.held, 1) << "the car never reached the zone";
    EXPECT_TRUE(m.isPaused());
    // Held in the first step its front (1 m ahead of its centre, as it faces
    // along +X) overlapped the zone's edge at x = -1.
    const Vec3 at = car.transform().position();
    EXPECT_GT(at.x, -2.0f);
    // One step covers 0.1 m, so the first overlapping position lies between -2 and -1.9; the small
    // margin is for float rounding.
    EXPECT_LE(at.x, -1.9f + 1e-4f);
    seconds(1);
    EXPECT_EQ(car.transform().position(), at) << "a held car stays exactly where it stopped";
    // The 50 steps of waiting give one stay each. The step of the enter event adds none, and no
    // second enter may appear.
    EXPECT_EQ(zoneLog.summary(), "enter car, stay car x50");
    EXPECT_EQ(carLog.summary(), "enter zone, stay zone x50");

    m.call("Resume");
    // 10 m further, about x = 8: clear of the zone and still short of the path's end at 10, so the
    // last check measures unbroken walking.
    seconds(2);
    EXPECT_EQ(zoneLog.count("leave car"), 1) << zoneLog.summary();
    EXPECT_EQ(carLog.count("leave zone"), 1);
    // Resuming inside the zone must not count as entering again, or the car would be held for
    // good.
    EXPECT_EQ(hold.held, 1);
    EXPECT_NEAR(car.transform().position().x, at.x + 10, 1e-3f) << "on along the same path at the same speed";
}

INSTANTIATE_TEST_SUITE_P(Motion, CarInZone, ::testing::Values(Carrier::BareTransform, Carrier::KinematicBody),
                         [](const auto& info) {
                             return info.param == Carrier::BareTransform ? std::string("BareTransform")
                                                                         : std::string("KinematicBody");
                         });

TEST_F(MotionTest, AKinematicCarPushesABallItMeets) {
    quad("floor", {-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50});
    SceneObject& ball = engine().createObject("ball");
    // Resting on the floor at the height of its radius, 5 m ahead of the car.
    ball.transform().setPosition({0, 0.5f, 0});
    ball.add<RigidBody>().setMass(1);
    ball.add<SphereCollider>().setRadius(0.5f);
    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({-5, 0.5f, 0});
    car.add<RigidBody>().setKinematic(true);
    car.add<BoxCollider>().setSize({1, 1, 1});
    auto& m = car.add<PathMover>();
    m.setEnabled(false);
    m.points = {{-5, 0.5f, 0}, {20, 0.5f, 0}};
    m.speed = 4;
    m.setEnabled(true);
    seconds(3);
    // 12 m from x = -5. The ball's weight must not slow a kinematic car.
    EXPECT_NEAR(car.transform().position().x, 7, 1e-3f);
    // Touching, the centres are 1 m apart: half the car's length plus the ball's radius. The check
    // allows 0.1 m less for overlap in the contact.
    EXPECT_GT(ball.transform().position().x, car.transform().position().x + 0.9f) << "pushed ahead of the car";
}

}  // namespace
}  // namespace sktest
