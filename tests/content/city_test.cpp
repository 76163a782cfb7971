// The city every bus level drives in, loaded from its prefab as a level
// loads it, against the route data the levels and the bots steer by: every
// lane lies on asphalt at road height with room for a bus, the lanes join up
// into a network without dead ends, the bays and the hotel's drop-off are
// where the data says, traffic loops close, and the edge is closed all round.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "effects/city_lighting.h"
#include "effects/register.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "test_world.h"

namespace {

using nlohmann::json;

// Height of the road surface. Route nodes must carry this value, and rays onto the road must meet
// it within 2 cm.
constexpr float kRoadY = -0.15f;
// Half of a 2.56 m bus, in metres, used to probe both edges of the space a bus takes up in a lane.
constexpr float kBusHalfWidth = 1.28f;

sk::Vec3 vec(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

// The city is built once for the whole suite and shared through static pointers, since every test
// only reads it. A test that moved or removed something would change what the later ones see.
class City : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both sets of types must be registered before the prefab is parsed and built, because its
        // components are looked up by name.
        sk::registerEngineTypes();
        effects::registerEffectsTypes();
        world_ = new sktest::TestWorld();
        std::vector<sk::SceneError> errors;
        auto doc = sk::parseSceneDocument(R"({ "objects": [ { "prefab": "prefabs/city/city.json", "name": "City" } ] })",
                                          "content/scenes/level.json", SK_DEFAULT_CONTENT_DIR, errors);
        std::string text;
        for (const auto& e : errors) text += e.text() + "\n";
        ASSERT_TRUE(doc && sk::buildScene(world_->engine(), *doc, errors)) << text;
        world_->frames(1);
        std::ifstream in(std::string(SK_DEFAULT_CONTENT_DIR) + "/data/city_roads.json");
        ASSERT_TRUE(in) << "content/data/city_roads.json";
        data_ = new json(json::parse(in));
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when the setup stopped early at
        // one of its assertions.
        delete data_;
        delete world_;
        data_ = nullptr;
        world_ = nullptr;
    }
    static sk::Engine& e() { return world_->engine(); }
    static const json& data() { return *data_; }

    // The ground under (x, z): the height hit from above and whether it is a road tile.
    struct Ground {
        bool hit = false;
        float y = 0;
        std::string tile;
    };
    // Casts straight down from 40 m over 60 m, reaching y = -20, and reports the topmost surface,
    // so anything standing over a road shows up as a wrong height. A miss returns the default
    // Ground with hit false. The tile name comes from climbing the parents until one sits under
    // "Tiles" or "Blocks".
    static Ground ground(float x, float z) {
        Ground g;
        sk::RaycastHit hit;
        if (!sk::physicsWorld(e()).raycast({x, 40.0f, z}, {0, -1, 0}, 60.0f, hit)) return g;
        g.hit = true;
        g.y = hit.point.y;
        // The tile is the child of "Tiles" the collider is under.
        for (sk::SceneObject* o = &hit.collider->object(); o && o->parent(); o = o->parent())
            if (o->parent()->name() == "Tiles" || o->parent()->name() == "Blocks") g.tile = o->parent()->name() + "/" + o->name();
        return g;
    }
    // A failed ASSERT returns only from this helper, so the calling loop goes on and reports the
    // remaining points as well. The prefix check is needed besides the height, as part of a block
    // could lie at road level.
    static void expectAsphalt(const sk::Vec3& p, const std::string& what) {
        const Ground g = ground(p.x, p.z);
        ASSERT_TRUE(g.hit) << what << " at " << p.x << ", " << p.z << ": nothing under it";
        EXPECT_NEAR(g.y, kRoadY, 0.02f) << what << " at " << p.x << ", " << p.z << " on " << g.tile;
        EXPECT_EQ(g.tile.rfind("Tiles/", 0), 0u) << what << " at " << p.x << ", " << p.z << " is on " << g.tile;
    }

    static sktest::TestWorld* world_;
    static json* data_;
};

sktest::TestWorld* City::world_ = nullptr;
json* City::data_ = nullptr;

TEST_F(City, EveryLaneLiesOnAsphaltWithRoomForABus) {
    const json& nodes = data()["nodes"];
    for (const json& n : nodes) {
        const sk::Vec3 p = vec(n["position"]);
        EXPECT_FLOAT_EQ(p.y, kRoadY);
        expectAsphalt(p, "node " + std::to_string(n["id"].get<int>()));
    }
    for (const json& lane : data()["lanes"]) {
        const json& pts = lane["points"];
        const std::string what = "lane " + std::to_string(lane["id"].get<int>());
        ASSERT_GE(pts.size(), 2u) << what;
        // "from" and "to" index the node array, and the lane's end points must equal those nodes
        // exactly, with no tolerance, so that lanes meeting at a node share one point.
        EXPECT_EQ(vec(pts.front()), vec(nodes[lane["from"].get<size_t>()]["position"])) << what;
        EXPECT_EQ(vec(pts.back()), vec(nodes[lane["to"].get<size_t>()]["position"])) << what;
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            const sk::Vec3 a = vec(pts[k]), b = vec(pts[k + 1]);
            const sk::Vec3 d = glm::normalize(b - a);
            // Turning the direction by a quarter gives the sideways vector: a lane heading along
            // (0, 0, 1) has its side at (1, 0, 0). Two equal neighbouring points would have no
            // direction to normalise, so points along a lane must differ.
            const sk::Vec3 side(d.z, 0, -d.x);
            // Midway along each piece, the centre and a bus's width either side.
            const sk::Vec3 m = (a + b) * 0.5f;
            for (float s : {-kBusHalfWidth, 0.0f, kBusHalfWidth}) expectAsphalt(m + side * s, what);
        }
    }
}

TEST_F(City, TheLanesMakeOneNetworkWithoutDeadEnds) {
    const json& nodes = data()["nodes"];
    const json& lanes = data()["lanes"];
    std::vector<int> out(nodes.size()), in(nodes.size());
    for (const json& l : lanes) {
        ++out[l["from"].get<size_t>()];
        ++in[l["to"].get<size_t>()];
        const json& pts = l["points"];
        const sk::Vec3 a = vec(pts[0]), b = vec(pts[1]);
        // Headings are degrees from +z towards +x, wrapped to 0 to 360: a piece pointing along -x
        // gives -90 and becomes 270.
        const float heading = std::fmod(glm::degrees(std::atan2(b.x - a.x, b.z - a.z)) + 360.0f, 360.0f);
        // A turn's first piece is a chord of its arc's first 15 degrees.
        const float off = std::fabs(std::remainder(heading - nodes[l["from"].get<size_t>()]["heading"].get<float>(), 360.0f));
        // The chord of a 15 degree arc points half of that, 7.5 degrees, away from the heading at
        // its start, and 0.1 is allowed on top. remainder() takes the short way round, so 359.95
        // against 0 is 0.05 off, not 359.95.
        EXPECT_LT(off, l["turn"] == "straight" ? 0.1f : 7.6f) << "lane " << l["id"] << " leaves its node along its heading";
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
        EXPECT_GE(out[n], 1) << "node " << n << " leads nowhere";
        EXPECT_GE(in[n], 1) << "node " << n << " is reached from nowhere";
    }
    // Everything is reachable from the first node.
    std::set<size_t> seen{0};
    // Follows lanes in their driving direction only. insert() reports true just the first time a
    // node is met, so each node is queued once and the search ends even though the network is full
    // of loops.
    std::vector<size_t> todo{0};
    while (!todo.empty()) {
        const size_t n = todo.back();
        todo.pop_back();
        for (const json& l : lanes)
            if (l["from"].get<size_t>() == n && seen.insert(l["to"].get<size_t>()).second)
                todo.push_back(l["to"].get<size_t>());
    }
    EXPECT_EQ(seen.size(), nodes.size());

    const json& s = data()["summary"];
    EXPECT_GE(s["roadLength"].get<float>(), 3000.0f);
    EXPECT_GE(s["junctionsT"].get<int>(), 1);
    EXPECT_GE(s["junctionsX"].get<int>(), 1);
    EXPECT_GE(s["bends"].get<int>(), 1);
}

TEST_F(City, TrafficLoopsCloseAndCarsStartOnThem) {
    const json& lanes = data()["lanes"];
    for (const json& loop : data()["loops"]) {
        const json& ks = loop["lanes"];
        ASSERT_GE(ks.size(), 4u);
        // The modulo pairs the last lane with the first: with four lanes, k = 3 compares lane 3's
        // end with lane 0's start, which is what closes the loop.
        for (size_t k = 0; k < ks.size(); ++k) {
            const json& a = lanes[ks[k].get<size_t>()];
            const json& b = lanes[ks[(k + 1) % ks.size()].get<size_t>()];
            EXPECT_EQ(a["to"], b["from"]) << loop["id"] << " breaks after lane " << a["id"];
        }
    }
    const json& starts = data()["carStarts"];
    EXPECT_GE(starts.size(), 12u);
    for (const json& s : starts) {
        const json& loop = data()["loops"][s["loop"].get<size_t>()];
        EXPECT_EQ(vec(loop["points"][s["point"].get<size_t>()]), vec(s["position"]));
        for (const json& t : starts) {
            // Both loops walk the same array by reference, so comparing addresses skips a car's
            // comparison with itself and still catches two entries with equal data.
            if (&t == &s) continue;
            EXPECT_GT(glm::distance(vec(s["position"]), vec(t["position"])), 20.0f);
        }
    }
}

TEST_F(City, BaysAndTheHotelAreWhereTheDataSays) {
    const json& stops = data()["stops"];
    ASSERT_GE(stops.size(), 6u);
    for (const json& s : stops) {
        SCOPED_TRACE(s["id"].get<std::string>());
        sk::SceneObject* bay = e().find("City/" + s["path"].get<std::string>());
        ASSERT_NE(bay, nullptr);
        sk::SceneObject* board = bay->findChild("Stop/BoardingPoint");
        ASSERT_NE(board, nullptr);
        EXPECT_LT(glm::distance(board->transform().position(), vec(s["boardingPoint"])), 0.05f);
        const float yaw = bay->transform().eulerAngles().y;
        // Wraps the difference into -180 to 180 before comparing: a yaw of 359.9 against a heading
        // of 0.1 gives 1259.8, then 179.8 after the modulo, and finally -0.2 instead of 359.8.
        EXPECT_NEAR(std::fmod(yaw - s["heading"].get<float>() + 720.0f + 180.0f, 360.0f) - 180.0f, 0.0f, 0.5f);
        const sk::Vec3 p = vec(s["position"]);
        expectAsphalt(p, "the bay");
        // The bay is a kerb's width out of the running lane, on its right.
        const json& lane = data()["lanes"][s["lane"].get<size_t>()];
        EXPECT_EQ(lane["turn"], "straight");
        EXPECT_EQ(lane["cell"], s["cells"][0]);
        // The bay lies 5.1 - 1.75 = 3.35 m across and 18 m along from the lane's second point, so
        // the straight distance is about 18.31 m.
        EXPECT_NEAR(glm::distance(vec(lane["points"][1]), p), std::hypot(5.1f - 1.75f, 18.0f), 0.05f);
        for (const json& t : stops) {
            if (&t == &s) continue;
            EXPECT_GT(glm::distance(p, vec(t["position"])), 60.0f) << "spread across the city";
        }
    }
    const json& h = data()["hotel"];
    sk::SceneObject* hotel = e().find("City/" + h["path"].get<std::string>());
    ASSERT_NE(hotel, nullptr);
    sk::SceneObject* drop = hotel->findChild("DropOff");
    ASSERT_NE(drop, nullptr);
    const sk::Vec3 d = vec(h["dropOff"]);
    // Only x and z are compared with the data; the height is left to the asphalt check that
    // follows.
    EXPECT_LT(std::hypot(drop->transform().position().x - d.x, drop->transform().position().z - d.z), 0.05f);
    expectAsphalt(d, "the hotel's drop-off");
}

TEST_F(City, TheEdgeIsClosedAllRound) {
    // From the ring road, level rays at a bus's wheel, window and roof heights
    // towards the outside are stopped by the wall (or a building before it).
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const json& n : data()["nodes"]) {
        const sk::Vec3 p = vec(n["position"]);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    // The two halves add up to maxX, so the edge is the outermost node plus 16.25 m, rounded to a
    // whole metre.
    const float edgeX = std::round((maxX + minX) / 2 + (maxX - minX) / 2 + 16.25f);  // the outer tile edge
    const float edgeZ = std::round((maxZ + minZ) / 2 + (maxZ - minZ) / 2 + 16.25f);
    // The rays below use plus and minus the same edge value, which fits both sides only if the
    // nodes lie evenly about x = 0.
    ASSERT_NEAR(minX, -maxX, 0.01f);
    int rays = 0;
    // toEdge is the distance from the ray's start to the city's edge. The ray runs 40 m past it to
    // tell an opening from a wall that is merely too far out, and the hit must then come within
    // 3.1 m of the edge. The corner calls start 10 m in on both axes, 14.14 m diagonally, hence
    // their 14.2.
    auto shoot = [&](sk::Vec3 from, sk::Vec3 dir, float toEdge) {
        for (float y : {0.5f, 1.5f, 3.2f}) {
            sk::RaycastHit hit;
            from.y = y;
            ++rays;
            ASSERT_TRUE(sk::physicsWorld(e()).raycast(from, dir, toEdge + 40.0f, hit))
                << "open at " << from.x << ", " << from.z << " towards " << dir.x << ", " << dir.z;
            EXPECT_LT(hit.distance, toEdge + 3.1f) << "from " << from.x << ", " << from.z;
        }
    };
    for (float t = -edgeX + 1; t < edgeX; t += 3.0f) {
        shoot({t, 0, edgeZ - 18}, {0, 0, 1}, 18);
        shoot({t, 0, -edgeZ + 18}, {0, 0, -1}, 18);
    }
    for (float t = -edgeZ + 1; t < edgeZ; t += 3.0f) {
        shoot({edgeX - 18, 0, t}, {1, 0, 0}, 18);
        shoot({-edgeX + 18, 0, t}, {-1, 0, 0}, 18);
    }
    // Guards against loops that hardly run because the extents came out too small. Each step of
    // either loop fires six rays, so passing 1000 takes at least 167 steps.
    EXPECT_GT(rays, 1000);
    // Corners, diagonally out of the corner tiles.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            shoot({sx * (edgeX - 10), 0, sz * (edgeZ - 10)}, glm::normalize(sk::Vec3(sx, 0, sz)), 14.2f);
    // And nowhere inside is there a hole to fall through.
    for (float x = -edgeX + 0.5f; x < edgeX; x += 6.0f)
        for (float z = -edgeZ + 0.5f; z < edgeZ; z += 6.0f) {
            // Samples the ground every 6 m in both directions. The limit of -0.2 lies 5 cm below
            // the road surface, so roads pass while a sunken patch does not.
            const Ground g = ground(x, z);
            ASSERT_TRUE(g.hit) << "a hole at " << x << ", " << z;
            EXPECT_GT(g.y, -0.2f) << "at " << x << ", " << z;
        }
}

TEST_F(City, TheLightingFindsTheLampsAndWindows) {
    auto& lighting = e().find("City/Lighting")->require<CityLighting>();
    EXPECT_EQ(lighting.environment, 1) << "a headless run plays by day";
    // These count distinct materials, not lamps or panes, so a lamp given its own copy of the glow
    // would raise the number.
    EXPECT_EQ(lighting.lampMaterialCount(), 1u) << "every street lamp shares the one LampGlow";
    EXPECT_EQ(lighting.windowMaterialCount(), 6u) << "the glass of the five kinds of building and the hotel's";
}

}  // namespace
