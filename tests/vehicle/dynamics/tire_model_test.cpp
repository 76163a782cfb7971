// The tyre model's edge cases, one wheel at a time: a settled bus gives the
// controller its speed and a real wheel; each case then runs one step of the
// model on a copy of that wheel's state with the inputs of the case.
#include <gtest/gtest.h>

#include <cmath>

#include "bus_fixture.h"
#include "vehicle/dynamics/common_tools.h"

using vehicletest::BusWorld;

namespace {

constexpr float kR = vehicletest::BusGeometry::kWheelRadius;

class TireModel : public ::testing::Test {
protected:
    void SetUp() override { w.settle(); }

    // Leaves the controller at this forward speed (and, for a slide, this angle).
    void atSpeed(float v, float slideDegrees = 0) {
        const sk::Transform& t = w.bus.root->transform();
        const float a = slideDegrees * sk::kDeg2Rad;
        w.bus.body->setVelocity(v * (std::cos(a) * t.forward() + std::sin(a) * t.right()));
        w.steps(1);
        ASSERT_NEAR(vc().speed(), v * std::cos(a), 1e-3f);
    }
    // A grounded wheel rolling at `forward` m/s under `load` N, or sliding.
    WheelData wheel(int index, float forward, float load = 20000.0f) {
        WheelData wd = vc().wheelData()[static_cast<size_t>(index)];
        wd.grounded = true;
        wd.downforce = load;
        wd.localVelocity = {0, forward};
        wd.localRigForce = {0, -0.5f * 2000.0f * forward / sk::Time::kFixedStep};
        wd.angularVelocity = forward / kR;
        wd.groundMaterial.reset();
        return wd;
    }
    VehicleController& vc() { return *w.bus.controller; }

    BusWorld w;
};

// ---- combining throttle, brake and handbrake --------------------------------------------------

TEST_F(TireModel, ThrottleEqualToBrakeIsNeitherDriveNorBrake) {
    vc().throttleInput = 0.6f;
    vc().brakeInput = 0.6f;
    WheelData wd = wheel(2, 0.0f);  // driven
    wd.localRigForce = {0, 0};
    vc().ComputeTireForces(wd);
    EXPECT_FALSE(wd.isBraking);
    EXPECT_EQ(wd.finalInput, 0.0f);
    EXPECT_EQ(wd.tireForce.y, 0.0f);
}

TEST_F(TireModel, BrakeEqualToHandbrakeUsesTheHandbrakeSettings) {
    // A driven middle wheel has both; an overloaded tyre (little grip) lets the
    // brake settings show in the wheel's spin: the brake's slip limit of 2 m/s
    // keeps it turning, the handbrake's 10 m/s locks it.
    struct Case {
        float brake, handbrake;
        float spin;  // rad/s
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f},                // equal: handbrake settings, locked
        {1.0f, 0.99f, (5.0f - 2.0f) / kR},  // brake ahead: brake settings
        {0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "brake " << c.brake << " handbrake " << c.handbrake);
        vc().brakeInput = c.brake;
        vc().handbrakeInput = c.handbrake;
        WheelData wd = wheel(2, 5.0f, 1000.0f);
        vc().ComputeTireForces(wd);
        EXPECT_TRUE(wd.isBraking);
        EXPECT_NEAR(wd.angularVelocity, c.spin, 1e-4f);
    }
}

TEST_F(TireModel, NeitherBrakeNorHandbrakeOnAWheelThatHasNone) {
    vc().brakeInput = 1;
    WheelData wd = wheel(2, 3.0f);
    wd.wheel.brake = false;
    wd.wheel.handbrake = false;
    vc().ComputeTireForces(wd);
    EXPECT_FALSE(wd.isBraking);
    EXPECT_EQ(wd.tireForce.y, 0.0f);  // a free, undriven wheel holds nothing
}

TEST_F(TireModel, AntiLockLoosensTheBrakeOnlyForTheFootBrake) {
    vc().maxBrakeForce = 40000;
    vc().absEnabled = true;
    vc().brakeInput = 1;
    WheelData locked = wheel(0, 8.0f);
    locked.angularVelocity = 0;
    vc().ComputeTireForces(locked);
    // Slip limit pulled from 2 to 0.1 m/s: the wheel keeps turning near the road speed.
    EXPECT_NEAR(locked.angularVelocity, (8.0f - 0.1f) / kR, 1e-3f);
    vc().brakeInput = 0;
    vc().handbrakeInput = 1;
    WheelData hand = wheel(2, 8.0f, 1000.0f);
    vc().ComputeTireForces(hand);
    EXPECT_NEAR(hand.angularVelocity, 0.0f, 1e-4f);  // the handbrake still locks
}

// ---- the drive force against speed ------------------------------------------------------------

TEST_F(TireModel, DriveForceFallsWithSpeedAndHoldsAgainstOverspeed) {
    const float top = vc().maxSpeedForward;
    const float max = vc().maxDriveForce;
    struct Case {
        float speed;     // m/s, forwards positive
        float demand;    // N
        float expected;  // N
    };
    const Case cases[] = {
        {0.0f, max, max},
        {0.5f * top, max, 0.5f * max},           // linear fall-off with the default shape
        {0.5f * top, 0.25f * max, 0.25f * max},  // under the limit: as demanded
        {top, max, 0.0f},                        // at top speed nothing is left
        {1.5f * top, max, -0.5f * max},          // over it: held back, in proportion
        {2.0f * top, max, -max},
        {3.0f * top, max, -max},                 // at most the full force
        {1.2f * top, -0.5f * max, -0.7f * max},  // reversing the throttle adds to the hold
        {1.5f * top, -max, -max},
        {-3.0f, max, max},                       // opposing the motion: full force, no curve
        {3.0f, -max, -max},
        {-0.5f * vc().maxSpeedReverse, -max, -0.5f * max},  // backwards: the reverse limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " demand " << c.demand);
        atSpeed(c.speed);
        EXPECT_NEAR(vc().ComputeDriveForce(c.demand, max, true), c.expected, 1e-3f * max);
    }
}

TEST_F(TireModel, FullThrottleAtTopSpeedPushesAgainstTheMotion) {
    vc().throttleInput = 1;
    atSpeed(1.25f * vc().maxSpeedForward);
    const WheelData& driven = vc().wheelData()[2];
    EXPECT_NEAR(driven.tireForce.y, -0.25f * vc().maxDriveForce, 0.05f * vc().maxDriveForce);
}

// ---- a wheel in the air -----------------------------------------------------------------------

TEST_F(TireModel, AWheelInTheAirPassesNoForceAndSpinsFromTheDemandAlone) {
    vc().throttleInput = 1;
    WheelData wd = wheel(2, 0.0f);
    GroundMaterial gravel;
    gravel.grip = 0.7f;
    wd.groundMaterial = gravel;
    wd.grounded = false;
    wd.localVelocity = {0, 0};  // the air wheel's contact frame is blank
    vc().ComputeTireForces(wd);
    EXPECT_EQ(wd.tireForce, sk::Vec2(0));
    EXPECT_EQ(wd.dragForce, sk::Vec2(0));
    EXPECT_EQ(wd.tireSlip, sk::Vec2(0));
    // Full demand at standstill: e = 9000 / 4000 held to 1, full drive slip.
    EXPECT_NEAR(wd.angularVelocity, vc().maxDriveSlip / kR, 1e-4f);
    vc().UpdateGroundMaterial(wd);
    ASSERT_TRUE(wd.groundMaterial.has_value());
    EXPECT_EQ(wd.groundMaterial->grip, 0.7f);
}

TEST_F(TireModel, ABusLiftedOffTheRoadKeepsItsSurfaceAndPushesNothing) {
    vc().throttleInput = 1;
    w.seconds(1);
    sk::Vec3 p = w.bus.root->transform().position();
    w.bus.root->transform().setPosition(p + sk::Vec3(0, 20, 0));
    w.steps(2);
    for (const WheelData& wd : vc().wheelData()) {
        EXPECT_FALSE(wd.grounded);
        EXPECT_EQ(wd.tireForce, sk::Vec2(0));
        EXPECT_EQ(wd.downforce, 0.0f);
        EXPECT_EQ(wd.suspensionCompression, 0.0f);
        EXPECT_EQ(wd.localRigForce, sk::Vec2(0));
    }
    // The driven wheels spin up from the demand, the others stop.
    EXPECT_NEAR(vc().wheelData()[2].angularVelocity, vc().maxDriveSlip / kR, 1e-3f);
    EXPECT_NEAR(vc().wheelData()[0].angularVelocity, 0.0f, 1e-3f);
}

// ---- holding still on a slope -----------------------------------------------------------------

TEST_F(TireModel, SlopeHoldInFullUpToHalfAMetrePerSecondGoneFromOne) {
    struct Case {
        float speed;
        float hold;  // share of the slope term
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.75f, (0.5625f - 1.0f) / (0.25f - 1.0f)}, {1.0f, 0.0f},
                          {2.0f, 0.0f}};
    // The same ground tilted: a wheel standing on it with the bus level.
    WheelData base = vc().wheelData()[0];
    const float tilt = 8.0f * sk::kDeg2Rad;
    base.hit.normal = {0, std::cos(tilt), -std::sin(tilt)};
    base.hit.forwardDir = {0, std::sin(tilt), std::cos(tilt)};
    base.hit.sidewaysDir = {1, 0, 0};
    base.hit.force = 20000;
    const float fullHold = 20000.0f * std::tan(tilt);  // the load's pull down the slope
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "contact speed " << c.speed);
        w.bus.body->setVelocity(c.speed * base.hit.forwardDir);
        w.bus.body->setAngularVelocity(sk::Vec3(0));
        WheelData wd = base;
        vc().UpdateLocalFrame(wd);
        ASSERT_NEAR(wd.localVelocity.y, c.speed, 1e-4f);
        const float mass = std::min(20000.0f / 9.81f, wd.collider->sprungMass());
        const float damping = -0.5f * mass * wd.localVelocity.y / sk::Time::kFixedStep;
        EXPECT_NEAR(wd.localRigForce.y - damping, c.hold * fullHold, 1.0f);
        EXPECT_NEAR(wd.localRigForce.x, 0.0f, 1.0f);
    }
}

TEST(SlopeSession, AParkedBusHoldsOnAnEightDegreeHillOnItsBrakes) {
    vehicletest::RoadOptions road;
    road.slopeDegrees = 8;
    vehicletest::BusOptions bus;
    bus.pitchDegrees = -8;  // nose up, along the road
    BusWorld w(bus, road);
    w.bus.controller->brakeInput = 1;
    w.settle(2);
    const sk::Vec3 p = w.bus.root->transform().position();
    w.seconds(5);
    EXPECT_LT(glm::length(w.bus.root->transform().position() - p), 0.05f);
    EXPECT_LT(std::fabs(w.bus.controller->speed()), 0.02f);
    w.bus.controller->brakeInput = 0;
    w.seconds(3);
    EXPECT_LT(w.bus.root->transform().position().z - p.z, -1.0f);  // off the brake it rolls back
}

// ---- stability control ------------------------------------------------------------------------

TEST_F(TireModel, StabilityControlLimitsTheSteerAngleWithSpeed) {
    vc().espEnabled = true;
    vc().maxSteerAngle = 100;
    vc().steerInput = 1;
    struct Case {
        float speed, slide;
        float angle;
    };
    const Case cases[] = {
        {6.0f, 0.0f, 90.0f},
        {12.0f, 0.0f, 30.0f},
        {27.78f, 0.0f, 12.4763f},
        {20.0f, 60.0f, 60.0f},   // sliding wider than the limit: the slide angle
        {-12.0f, 0.0f, 100.0f},  // backwards: no limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed << " slide " << c.slide);
        atSpeed(c.speed, c.slide);
        WheelData wd = vc().wheelData()[0];
        vc().UpdateSteering(wd);
        EXPECT_NEAR(wd.steerAngle, c.angle, 0.05f);
        WheelData rear = vc().wheelData()[4];
        vc().UpdateSteering(rear);
        EXPECT_EQ(rear.steerAngle, 0.0f);
    }
    vc().espEnabled = false;
    vc().maxSteerAngle = 35;
    atSpeed(12.0f);
    WheelData wd = vc().wheelData()[1];
    vc().UpdateSteering(wd);
    EXPECT_FLOAT_EQ(wd.steerAngle, 35.0f);
}

TEST_F(TireModel, SteerCorrectionGivesTheHeadingInTheBusPlane) {
    // A front wheel mounted toed in by 5 degrees: asking for 0 gives its
    // heading, 5 degrees right, and the raw angle is passed on when told to.
    sk::SceneObject& wheelObject = w.bus.wheels[0]->object();
    wheelObject.transform().setLocalRotation(sk::quatFromEuler({0, 5, 0}));
    WheelData wd = vc().wheelData()[0];
    EXPECT_NEAR(vc().FixSteerAngle(wd, 0), 5.0f, 1e-3f);
    EXPECT_NEAR(vc().FixSteerAngle(wd, -20), -15.0f, 1e-3f);
    vc().steerInput = 0.5f;
    vc().disableSteerAngleCorrection = true;
    vc().UpdateSteering(wd);
    EXPECT_FLOAT_EQ(w.bus.wheels[0]->steerAngle(), 17.5f);
}

// ---- the bias curve ---------------------------------------------------------------------------

TEST(BiasCurve, PassesThroughTheBiasAtHalfAndIsMirroredAboveHalf) {
    struct Case {
        float x, bias, expected;
    };
    const Case cases[] = {
        {-0.5f, 0.3f, -0.3f},  // negative x mirrored
        {0.0f, 0.3f, 0.0f},  {1.0f, 0.3f, 1.0f},  {1.7f, 0.3f, 1.0f},
        {0.5f, 0.5f, 0.5f},  {0.3f, 0.5f, 0.3f},  // bias one half: straight
        {0.5f, 0.25f, 0.25f}, {0.5f, 0.75f, 0.75f}, {0.5f, 0.1f, 0.1f}, {0.5f, 0.9f, 0.9f},
        {0.25f, 0.25f, 0.0625f},  // x squared
        {0.75f, 0.75f, 1.0f - 0.0625f},
        {0.5f, 0.0f, 0.0f},  {0.5f, 1.0f, 1.0f},  // flat at the ends of the bias range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " bias " << c.bias);
        CommonTools::BiasLerpContext ctx;
        EXPECT_NEAR(CommonTools::BiasedLerp(c.x, c.bias, ctx), c.expected, 2e-4f);
    }
}

TEST(BiasCurve, RemembersTheLastExponent) {
    CommonTools::BiasLerpContext ctx;
    EXPECT_EQ(ctx.lastBias, -1.0f);
    EXPECT_EQ(ctx.lastExponent, 0.0f);
    const float first = CommonTools::BiasWithContext(0.3f, 0.25f, ctx);
    EXPECT_EQ(ctx.lastBias, 0.25f);
    EXPECT_NEAR(ctx.lastExponent, 2.0f, 1e-4f);
    EXPECT_EQ(CommonTools::BiasWithContext(0.3f, 0.25f, ctx), first);
    // The one-entry cache answers before the range checks: a bias remembered
    // as its exponent stays what it was.
    ctx.lastBias = 0.5f;
    ctx.lastExponent = 3.0f;
    EXPECT_NEAR(CommonTools::BiasWithContext(0.5f, 0.5f, ctx), 0.125f, 1e-6f);
}

}  // namespace
