// The longest and a mid-length bus driven round the city's traffic loops by
// their route data, steering for a point ahead on the lane and keeping a town
// speed: through the S-bend, round right and left turns at T and X junctions
// and bends, past bays. Each must come all the way round in its lane without
// being stopped by a kerb, a building or a pole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene_file.h"
#include "game_types.h"
#include "test_world.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace {

using nlohmann::json;

struct Route {
    std::vector<sk::Vec3> points;  // closed
    sk::Vec3 at(size_t i) const { return points[i % points.size()]; }
};

Route loopRoute(const json& data, const std::string& id) {
    for (const json& l : data["loops"])
        if (l["id"] == id) {
            Route r;
            for (const json& p : l["points"]) r.points.emplace_back(p[0].get<float>(), 0.0f, p[2].get<float>());
            return r;
        }
    ADD_FAILURE() << "no loop " << id;
    return {};
}

// Distance from p to the segment a-b, in the ground plane.
float toSegment(sk::Vec3 p, sk::Vec3 a, sk::Vec3 b) {
    const sk::Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float t = std::clamp(glm::dot(ap, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(ap - ab * t);
}

struct Case {
    const char* bus;
    const char* loop;
};

class CityDriving : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { skapp::registerGameTypes(); }
};

TEST_P(CityDriving, ABusGoesRoundALoopInItsLane) {
    std::ifstream in(std::string(SK_DEFAULT_CONTENT_DIR) + "/data/city_roads.json");
    ASSERT_TRUE(in);
    const json data = json::parse(in);
    const Route route = loopRoute(data, GetParam().loop);
    ASSERT_GE(route.points.size(), 8u);
    // Start on the first straight piece, facing along it.
    size_t start = 0;
    while (std::fabs(route.at(start).x - route.at(start + 1).x) > 0.01f &&
           std::fabs(route.at(start).z - route.at(start + 1).z) > 0.01f)
        ++start;
    const sk::Vec3 p0 = route.at(start), p1 = route.at(start + 1);
    const float yaw = glm::degrees(std::atan2(p1.x - p0.x, p1.z - p0.z));

    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    const std::string scene = std::string(R"({ "objects": [ { "prefab": "prefabs/city/city.json", "name": "City" },
        { "prefab": "prefabs/)") + GetParam().bus + R"(.json", "name": "Bus", "transform": { "position": [)" +
                              std::to_string(p0.x) + ", 0.3, " + std::to_string(p0.z) + R"(], "rotation": [0, )" +
                              std::to_string(yaw) + R"(, 0] } } ] })";
    std::vector<sk::SceneError> errors;
    auto doc = sk::parseSceneDocument(scene, "content/scenes/drive.json", SK_DEFAULT_CONTENT_DIR, errors);
    ASSERT_TRUE(doc && sk::buildScene(e, *doc, errors));
    sk::SceneObject* bus = e.find("Bus");
    auto* vc = bus->get<VehicleController>();
    ASSERT_NE(vc, nullptr);
    e.runFrames(60);
    const float restY = bus->transform().position().y;

    // Round the loop: the nearest route point is searched a little way ahead of the last.
    size_t near = start;
    size_t travelled = 0;
    float worst = 0, highest = restY;
    sk::Vec3 worstAt(0);
    int frames = 0;
    const size_t n = route.points.size();
    while (travelled < n && frames < 60 * 240) {
        const sk::Vec3 p = bus->transform().position();
        // The piece of the route the bus is on: the nearest of the next few.
        size_t best = near;
        for (size_t k = near; k < near + 4; ++k)
            if (toSegment(p, route.at(k), route.at(k + 1)) < toSegment(p, route.at(best), route.at(best + 1))) best = k;
        travelled += best - near;
        near = best;
        const float off = toSegment(p, route.at(near), route.at(near + 1));
        if (off > worst) worst = off, worstAt = p;
        // Pure pursuit: the point 6 m on along the route.
        float ahead = 6.0f;
        sk::Vec3 target = route.at(near + 1);
        for (size_t k = near + 1; ahead > 0; ++k) {
            const float seg = glm::distance(route.at(k), route.at(k + 1));
            if (seg >= ahead) {
                target = route.at(k) + (route.at(k + 1) - route.at(k)) * (ahead / seg);
                break;
            }
            ahead -= seg;
        }
        const sk::Vec3 f = bus->transform().forward();
        const float dx = target.x - p.x, dz = target.z - p.z;
        const float angle = std::atan2(f.z * dx - f.x * dz, f.x * dx + f.z * dz);
        vc->steerInput = std::clamp(angle / 0.6f, -1.0f, 1.0f);
        const float want = std::fabs(angle) > 0.15f ? 5.0f : 9.0f;
        vc->throttleInput = vc->speed() < want ? 1.0f : 0.0f;
        vc->brakeInput = vc->speed() > want + 2.0f ? 0.5f : 0.0f;
        e.frame(1.0f / 60);
        ++frames;
        highest = std::max(highest, bus->transform().position().y);
    }
    EXPECT_GE(travelled, n) << "came round " << travelled << " of " << n << " points in " << frames / 60 << " s";
    // Cutting a corner by a metre keeps a bus in its lane (3.5 m, the bus 2.55 m);
    // the S-bend's change of hand draws the longest bus a little further over.
    EXPECT_LT(worst, 1.3f) << "the bus keeps to its lane (" << frames / 60 << " s; worst at " << worstAt.x << ", " << worstAt.z << ")";
    EXPECT_LT(highest, restY + 0.12f) << "no wheel climbs onto the pavement";
}

INSTANTIATE_TEST_SUITE_P(BusesAndLoops, CityDriving,
                         ::testing::Values(Case{"bus5", "Jog"}, Case{"bus5", "HotelBlock"}, Case{"bus2", "SouthBlock"},
                                           Case{"bus5", "EastRing"}),
                         [](const auto& info) { return std::string(info.param.bus) + "_" + info.param.loop; });

}  // namespace
