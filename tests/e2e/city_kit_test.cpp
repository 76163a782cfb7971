// The city kit under a bus: road tiles laid end to end from their prefabs
// (straight, crossing, X junction, straight, a bend, a straight out of it and
// the edge wall across its end), and the first bus driven over them with its
// controller's inputs set as the driving input sets them. The bus must run
// over the tile seams as over one road, keep to its lane through the bend,
// and be held by the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/scene_file.h"
#include "game_types.h"
#include "test_world.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace {

constexpr float kLaneX = 1.75f;      // the right-hand lane of the road along +z
constexpr float kBendR = 16.25f;     // that lane round the bend about (18, 126)
constexpr float kWallFace = 54.0f;   // the wall's road side, across the road along +x

// The lane the bus follows: up the z road, round the bend to the right, along +x.
sk::Vec3 lanePoint(float s) {
    const float straight = 126.0f - 10.0f;
    const float arc = kBendR * 1.5707964f;
    if (s <= straight) return {kLaneX, 0, 10.0f + s};
    if (s <= straight + arc) {
        const float a = (s - straight) / kBendR;
        return {18.0f - kBendR * std::cos(a), 0, 126.0f + kBendR * std::sin(a)};
    }
    return {18.0f + (s - straight - arc), 0, 126.0f + kBendR};
}

struct CityDrive : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    sk::SceneObject* bus = nullptr;
    VehicleController* vc = nullptr;
    float restY = 0;

    void SetUp() override {
        skapp::registerGameTypes();
        ASSERT_TRUE(sk::loadSceneFile(e, SK_TEST_SCENES "/city_drive.json", e.config().contentDir)) << world.logText();
        bus = e.find("Bus1");
        ASSERT_NE(bus, nullptr);
        vc = bus->get<VehicleController>();
        ASSERT_NE(vc, nullptr);
        vc->brakeInput = 0;
        frames(60);  // onto its wheels on the first tile
        restY = bus->transform().position().y;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(1.0f / 60);
    }
    sk::Vec3 at() const { return bus->transform().position(); }
    // Steers towards the lane 6 m ahead of the nearest lane point; returns the
    // distance from the lane.
    float followLane() {
        const sk::Vec3 p = at();
        float best = 1e9f, bestS = 0;
        for (float s = 0; s < 200.0f; s += 0.25f) {
            const sk::Vec3 q = lanePoint(s);
            const float d = std::hypot(q.x - p.x, q.z - p.z);
            if (d < best) best = d, bestS = s;
        }
        const sk::Vec3 t = lanePoint(bestS + 6.0f);
        const sk::Vec3 f = bus->transform().forward();
        const float dx = t.x - p.x, dz = t.z - p.z;
        const float angle = std::atan2(f.z * dx - f.x * dz, f.x * dx + f.z * dz);  // > 0: target on the right
        vc->steerInput = std::clamp(angle / 0.61f, -1.0f, 1.0f);
        return best;
    }
};

TEST_F(CityDrive, TheBusRunsOverTheTileSeamsAsOverOneRoad) {
    // Full throttle from z = 10 over the seams at z = 18 and 54 and into the junction.
    vc->throttleInput = 1;
    float lastSpeed = vc->speed();
    float lowest = restY, highest = restY, drift = 0;
    for (int half = 0; half < 18; ++half) {
        for (int i = 0; i < 30; ++i) {
            followLane();
            e.frame(1.0f / 60);
            lowest = std::min(lowest, at().y);
            highest = std::max(highest, at().y);
            drift = std::max(drift, std::fabs(at().x - kLaneX));
        }
        EXPECT_GT(vc->speed(), lastSpeed + 0.2f) << "no snag: the speed keeps rising, half-second " << half;
        lastSpeed = vc->speed();
    }
    EXPECT_GT(at().z, 60.0f) << "past two seams and onto the junction";
    EXPECT_GT(lowest, restY - 0.04f) << "never sinks into the road (squatting under power is 2 cm)";
    EXPECT_LT(highest, restY + 0.03f) << "never bumps up at a seam";
    EXPECT_LT(drift, 0.3f);
}

TEST_F(CityDrive, TheBusTakesTheBendInItsLaneAndTheEdgeWallStopsIt) {
    float worst = 0, lowest = restY, highest = restY;
    int n = 0;
    // At a town speed along the lane until it is out of the bend.
    while (at().x < 30.0f && n++ < 60 * 40) {
        worst = std::max(worst, followLane());
        vc->throttleInput = vc->speed() < 8.0f ? 1.0f : 0.0f;
        e.frame(1.0f / 60);
        lowest = std::min(lowest, at().y);
        highest = std::max(highest, at().y);
    }
    ASSERT_GE(at().x, 30.0f) << "out of the bend along +x, at " << at().x << ", " << at().z;
    EXPECT_LT(worst, 0.7f) << "the bend is wide enough for the bus to keep its lane";
    EXPECT_GT(lowest, restY - 0.04f);
    EXPECT_LT(highest, restY + 0.03f) << "no wheel climbs a kerb";
    EXPECT_NEAR(at().z, 126.0f + kBendR, 0.5f);

    // Then flat out into the wall, and on pressing against it.
    vc->throttleInput = 1;
    vc->steerInput = 0;
    frames(60 * 6);
    const float held = at().x;
    frames(60 * 3);
    EXPECT_LT(at().x, kWallFace - 4.0f) << "the bus's front stays at the wall";
    EXPECT_LT(at().x - held, 0.2f) << "pushing on does not get it through or over";
    EXPECT_LT(std::fabs(vc->speed()), 0.5f);
    EXPECT_LT(at().y, restY + 0.3f) << "it does not climb the wall";
}

}  // namespace
