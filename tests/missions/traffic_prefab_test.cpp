// The traffic prefabs as a level places them: cars on a looping street, each
// with the stop zone behind it, and a bus with its zone behind.
#include <gtest/gtest.h>

#include <string>

#include "engine/motion/path_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene_file.h"
#include "game_types.h"
#include "test_world.h"
#include "vehicle/driving/wheel_rotation.h"

namespace {

// The layer pairs every level with traffic lists (tools/content/traffic_prefabs.py).
std::string ignoredLayers() {
    std::string out;
    auto add = [&](int a, int b) {
        if (!out.empty()) out += ", ";
        out += "[";
        out += std::to_string(a);
        out += ", ";
        out += std::to_string(b);
        out += "]";
    };
    for (int l = 0; l < 32; ++l)
        if (l != 14) add(10, l);
    for (int l = 0; l < 32; ++l)
        if (l != 12 && l != 10) add(11, l);
    add(13, 12);
    return out;
}

struct Street : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();

    void build(const std::string& objects) {
        skapp::registerGameTypes();
        const std::string text = R"({ "physics": { "ignoreLayerCollisions": [)" + ignoredLayers() + R"(] }, "objects": [
            { "name": "Ground", "transform": { "position": [0, -0.5, 0] },
              "components": [ { "type": "BoxCollider", "fields": { "size": [400, 1, 400] } } ] }, )" + objects + "] }";
        std::vector<sk::SceneError> errors;
        auto doc = sk::parseSceneDocument(text, "tests/missions/street.json", e.config().contentDir, errors);
        std::string why;
        for (const auto& err : errors) why += err.text() + "\n";
        ASSERT_TRUE(doc && sk::buildScene(e, *doc, errors)) << why;
    }
    std::string car(const char* name, const char* model, int startPoint, float speed) {
        // A 100 m by 40 m loop; each car starts at a corner, its points rotated to begin there.
        const char* corners[] = {"[0, 0, 0]", "[0, 0, 100]", "[40, 0, 100]", "[40, 0, 0]"};
        std::string pts = "[";
        for (int i = 0; i < 4; ++i) pts += std::string(i ? ", " : "") + corners[(startPoint + i) % 4];
        pts += "]";
        return std::string(R"({ "prefab": "prefabs/traffic/)") + model + R"(.json", "name": ")" + name +
               R"(", "overrides": [ { "path": "", "component": "PathMover", "fields": { "points": )" + pts +
               R"(, "speed": )" + std::to_string(speed) + " } } ] }";
    }
    sk::PathMover& mover(const char* n) { return e.find(n)->require<sk::PathMover>(); }
    float along(const char* n) {  // metres along the loop from its first corner
        const sk::Vec3 p = e.find(n)->transform().position();
        if (p.x < 1 && p.z > -1) return p.z;
        if (p.z > 99) return 100 + p.x;
        if (p.x > 39) return 140 + (100 - p.z);
        return 240 + (40 - p.x);
    }
};

TEST_F(Street, CarsGiveWayToTheStoppedCarAheadAndNeverToThemselves) {
    build(car("Ahead", "sedan", 1, 6) + ", " + car("Behind", "taxi", 0, 9) + ", " + car("Alone", "hatchback", 2, 8));
    for (const char* n : {"Ahead", "Behind", "Alone"}) {
        sk::SceneObject& c = *e.find(n);
        EXPECT_EQ(c.tag(), "trafficstop");
        EXPECT_FALSE(c.require<sk::BoxCollider>().enabled()) << "the hull waits for EnableTrafficColliders";
        EXPECT_TRUE(c.require<wheelrotation>().enabled());
    }
    // Every car drives its loop; none is ever halted by the zone it carries.
    e.runSeconds(3);
    for (const char* n : {"Ahead", "Behind", "Alone"}) EXPECT_FALSE(mover(n).isPaused()) << n;

    // Ahead stops (a bus holds it): Behind runs up to its zone and waits
    // there, a car's length back.
    mover("Ahead").Pause();
    e.runSeconds(20);
    EXPECT_TRUE(mover("Behind").isPaused());
    const float gap = along("Ahead") - along("Behind");
    EXPECT_GT(gap, 7.0f);
    EXPECT_LT(gap, 12.0f);
    EXPECT_FALSE(mover("Alone").isPaused()) << "the third car follows another part of the loop";

    // Ahead drives on; Behind follows.
    mover("Ahead").Resume();
    const float before = along("Behind");
    e.runSeconds(3);
    EXPECT_GT(along("Behind"), before + 10);
}

TEST_F(Street, TrafficWaitsBehindAStandingBus) {
    build(car("Car", "sedan", 0, 9) + R"(, { "name": "Bus", "transform": { "position": [0, 0, 60] },
        "components": [ { "type": "RigidBody", "fields": { "mass": 12000, "isKinematic": true } },
                        { "type": "BoxCollider", "fields": { "center": [0, 1.5, 0], "size": [2.5, 3, 12] } } ],
        "children": [ { "prefab": "prefabs/traffic/bus_zones.json", "name": "TrafficZones" } ] })");
    e.runSeconds(10);
    EXPECT_TRUE(mover("Car").isPaused()) << "stopped behind the standing bus";
    const float z = e.find("Car")->transform().position().z;
    EXPECT_LT(z, 60 - 6 - 2.15f);
    EXPECT_GT(z, 60 - 6 - 2.15f - 6);
    // The bus moves off the road: the zone with it, and the car drives on.
    e.find("Bus")->transform().setPosition(sk::Vec3(-20, 0, 60));
    e.runSeconds(1);
    EXPECT_FALSE(mover("Car").isPaused());
}

}  // namespace
