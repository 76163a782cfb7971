// Each garage bus, built from its prefab on a flat road, driven through a right
// and a left turn of the same lock and speed: the two are mirror images, and
// with the wheel straight again the bus runs straight, whichever way it turned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/registry.h"
#include "test_world.h"
#include "vehicle/dynamics/vehicle_controller.h"
#include "vehicle/register.h"

namespace {

constexpr float kStep = sk::Time::kFixedStep;

struct TurnRun {
    float yawRate = 0;    // deg/s, steady in the turn, + to the right
    float slip = 0;       // m/s sideways at the root, steady in the turn, + to the right
    float afterYaw = 0;   // deg/s, mean over the straight after the turn
    float afterSlip = 0;  // m/s, mean over the straight after the turn
};

class FleetRoad : public sktest::TestWorld {
public:
    explicit FleetRoad(int n) {
        sk::registerEngineTypes();
        vehicle::registerVehicleTypes();
        sk::Engine& e = engine();
        sk::physicsWorld(e);
        vehicletest::RoadOptions road;
        road.width = 600;
        road.length = 600;
        road.cell = 20;
        vehicletest::buildRoad(e, road);
        bus = vehicletest::placeGarageBus(e, n);
        vc = bus ? bus->get<VehicleController>() : nullptr;
        body = bus ? bus->get<sk::RigidBody>() : nullptr;
    }

    // One step with the given steering, the throttle holding `speed` m/s.
    void step(float steer, float speed) {
        const float err = speed - vc->speed();
        vc->steerInput = steer;
        vc->throttleInput = std::fmax(0.0f, std::fmin(1.0f, err * 0.8f));
        vc->brakeInput = err < -1.0f ? 0.3f : 0.0f;
        engine().runFrames(1, kStep);
    }
    float yawRate() const { return body->angularVelocity().y * 57.29578f; }
    float slip() const { return glm::dot(body->velocity(), bus->transform().right()); }

    // Up to speed on a straight, `turn` s at `steer`, then `straight` s with the wheel centred.
    TurnRun run(float steer, float speed, float turn = 6.0f, float straight = 4.0f) {
        for (int i = 0; i < static_cast<int>(8.0f / kStep); ++i) step(0, speed);
        TurnRun r;
        const int turnSteps = static_cast<int>(turn / kStep), tail = static_cast<int>(2.0f / kStep);
        for (int i = 0; i < turnSteps; ++i) {
            step(steer, speed);
            if (i >= turnSteps - tail) {
                r.yawRate += yawRate() / tail;
                r.slip += slip() / tail;
            }
        }
        // The wheel back to centre over half a second, as the steering buttons let it go.
        for (int i = 0; i < static_cast<int>(1.0f / kStep); ++i) step(steer * std::fmax(0.0f, 1.0f - i * kStep * 2), speed);
        const int after = static_cast<int>(straight / kStep);
        for (int i = 0; i < after; ++i) {
            step(0, speed);
            r.afterYaw += yawRate() / after;
            r.afterSlip += slip() / after;
        }
        return r;
    }

    sk::SceneObject* bus = nullptr;
    VehicleController* vc = nullptr;
    sk::RigidBody* body = nullptr;
};

struct TurnCase {
    float steer;
    float speed;
};

class EveryBusTurns : public ::testing::TestWithParam<int> {};

TEST_P(EveryBusTurns, RightAndLeftTurnsAreMirrorImagesAndTheBusRunsStraightAfter) {
    for (const TurnCase c : {TurnCase{0.5f, 8.0f}, TurnCase{1.0f, 6.0f}, TurnCase{0.3f, 12.0f}}) {
        FleetRoad right(GetParam()), left(GetParam());
        ASSERT_NE(right.vc, nullptr) << right.logText();
        ASSERT_NE(left.vc, nullptr) << left.logText();
        const TurnRun r = right.run(c.steer, c.speed), l = left.run(-c.steer, c.speed);
        SCOPED_TRACE(::testing::Message() << "steer " << c.steer << " at " << c.speed << " m/s: right yaw " << r.yawRate
                                          << " deg/s, slip " << r.slip << " m/s, then " << r.afterYaw << " / " << r.afterSlip
                                          << "; left " << l.yawRate << ", " << l.slip << ", then " << l.afterYaw << " / "
                                          << l.afterSlip);
        EXPECT_GT(r.yawRate, 3.0f) << "turns right";
        EXPECT_LT(l.yawRate, -3.0f) << "turns left";
        EXPECT_NEAR(r.yawRate, -l.yawRate, 0.05f * std::fabs(r.yawRate) + 0.2f);
        EXPECT_NEAR(r.slip, -l.slip, 0.05f);
        EXPECT_NEAR(r.afterYaw, 0.0f, 0.3f) << "no yaw left over after the right turn";
        EXPECT_NEAR(l.afterYaw, 0.0f, 0.3f) << "no yaw left over after the left turn";
        EXPECT_NEAR(r.afterSlip, 0.0f, 0.05f);
        EXPECT_NEAR(l.afterSlip, 0.0f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Fleet, EveryBusTurns, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
