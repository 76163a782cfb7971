// A bus at rest stays at rest: each of the game's five buses, built from its
// prefab, left alone on level road for a minute, and parked on a 10 % hill
// on its brake or its handbrake.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/scene_file.h"
#include "test_world.h"
#include "vehicle/register.h"

namespace {

constexpr float kTenPercent = 5.7105931f;  // atan(0.1) in degrees

struct RestWorld : sktest::TestWorld {
    VehicleController* vc = nullptr;
    sk::SceneObject* bus = nullptr;

    // Bus `n` from the game's prefab, standing on the fixture road pitched by
    // `slopeDegrees` (climbing towards +z), nose up the hill, at the origin.
    RestWorld(int n, float slopeDegrees) {
        sk::registerEngineTypes();
        vehicle::registerVehicleTypes();
        sk::Engine& e = engine();
        sk::physicsWorld(e);
        vehicletest::RoadOptions road;
        road.slopeDegrees = slopeDegrees;
        vehicletest::buildRoad(e, road);
        const std::string text = R"({"scene": "Rest", "objects": [{"prefab": "prefabs/bus)" + std::to_string(n) +
                                 R"(.json", "name": "Bus", "transform": {"position": [0, 0.3, 0], "rotation": [)" +
                                 std::to_string(-slopeDegrees) + R"(, 0, 0]}}]})";
        std::vector<sk::SceneError> errors;
        sk::SceneDocumentPtr doc = sk::parseSceneDocument(text, "rest.json", e.config().contentDir, errors);
        if (!doc || !sk::buildScene(e, *doc, errors)) {
            for (const sk::SceneError& err : errors) ADD_FAILURE() << err.text();
            return;
        }
        bus = e.find("Bus");
        vc = bus ? bus->get<VehicleController>() : nullptr;
        if (!vc) ADD_FAILURE() << "bus " << n << " has no controller";
    }

    sk::Vec3 position() const { return bus->transform().position(); }
    // One physics step per frame; returns the largest |forward speed| seen.
    float steps(int n) {
        float fastest = 0.0f;
        for (int i = 0; i < n; ++i) {
            engine().runFrames(1, sk::Time::kFixedStep);
            fastest = std::max(fastest, std::fabs(vc->speed()));
        }
        return fastest;
    }
    float seconds(float s) { return steps(static_cast<int>(s / sk::Time::kFixedStep + 0.5f)); }
};

class EveryBus : public ::testing::TestWithParam<int> {};

TEST_P(EveryBus, LeftAloneOnLevelRoadItStaysPutForAMinute) {
    RestWorld w(GetParam(), 0.0f);
    ASSERT_NE(w.vc, nullptr);
    // Down onto its wheels from where the level places it.
    w.seconds(2);
    const sk::Vec3 start = w.position();
    const float fastest = w.seconds(60);
    EXPECT_LT(fastest, 0.01f) << "forward speed at some step, m/s";
    EXPECT_LT(glm::length(w.position() - start), 0.01f) << "travel in 60 s, m";
    EXPECT_LT(std::fabs(w.engine().store().getFloat("BusSpeed", 1.0f)), 0.01f);
}

TEST_P(EveryBus, BrakeOrHandbrakeHoldsItOnATenPercentHill) {
    struct Case {
        const char* name;
        float brake, handbrake;
    };
    const Case cases[] = {{"brake", 1.0f, 0.0f}, {"handbrake", 0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestWorld w(GetParam(), kTenPercent);
        ASSERT_NE(w.vc, nullptr);
        w.vc->brakeInput = c.brake;
        w.vc->handbrakeInput = c.handbrake;
        w.seconds(3);
        const sk::Vec3 start = w.position();
        const float fastest = w.seconds(20);
        EXPECT_LT(glm::length(w.position() - start), 0.01f) << "travel in 20 s, m";
        EXPECT_LT(fastest, 0.01f) << "speed at some step, m/s";
        // Let go, it rolls back down.
        w.vc->brakeInput = 0.0f;
        w.vc->handbrakeInput = 0.0f;
        w.seconds(3);
        EXPECT_LT(w.position().z - start.z, -0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Buses, EveryBus, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "Bus" + std::to_string(i.param); });

}  // namespace
