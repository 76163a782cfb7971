// The layer matrix as scene files set it: pairs listed under "physics" neither
// touch nor report, every scene load starts from all layers colliding, and a
// malformed list refuses the file.
#include <fstream>

#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/scene_manager.h"
#include "motion_fixture.h"

using namespace sk;

namespace sktest {
namespace {

// Builds one scene text in three variants, which differ only in their physics section, and plays
// each for the same time. Recorders on the zone and the ball keep what they saw, so a layer pair
// can be judged by contacts as well as by asking the physics world. The scenes are loaded one
// after another in the same engine, which shows whether a setting leaks from one into the next.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A car on layer 8 walks through a zone on layer 9; a ball on layer 8 drops on
// a slab on layer 9. `physics` is the scene's physics section, if any.
std::string sceneWith(const std::string& physics) {
    // The section is pasted in right before "objects", so a non-empty one must end with its own
    // comma; an empty string leaves valid JSON too.
    return R"({ )" + physics + R"( "objects": [
      { "name": "Route", "children": [ { "name": "a", "transform": { "position": [-6, 0.5, 0] } },
                                       { "name": "b", "transform": { "position": [6, 0.5, 0] } } ] },
      { "name": "Zone", "layer": 9, "transform": { "position": [0, 0.5, 0] },
        "components": [ { "type": "BoxCollider", "fields": { "isTrigger": true, "size": [2, 2, 2] } },
                        { "type": "Recorder" } ] },
      { "name": "Car", "layer": 8,
        "components": [ { "type": "BoxCollider" },
                        { "type": "PathMover", "fields": { "path": "Route", "speed": 6 } } ] },
      { "name": "Slab", "layer": 9, "transform": { "position": [0, -3, 20] },
        "components": [ { "type": "BoxCollider", "fields": { "size": [4, 1, 4] } } ] },
      { "name": "Ball", "layer": 8, "transform": { "position": [0, 0, 20] },
        "components": [ { "type": "RigidBody" }, { "type": "SphereCollider" }, { "type": "Recorder" } ] } ] })";
}

struct SceneLayers : ::testing::Test {
    // Declared before the world and so removed after it, while the engine no longer needs the
    // files.
    TempDir content;
    std::unique_ptr<TestWorld> tw;
    Engine* e = nullptr;
    void SetUp() override {
        // Scene files name their components by type, so the types must be registered before a
        // scene is loaded.
        registerEngineTypes();
        registerType<Recorder>();
        write(content.file("build.json"), R"({"scenes": [{"name": "Ignoring", "file": "ignoring.json"},
                                                       {"name": "Default", "file": "default.json"},
                                                       {"name": "Broken", "file": "broken.json"}]})");
        write(content.file("ignoring.json"),
              sceneWith(R"("physics": { "ignoreLayerCollisions": [[9, 8], [3, 4]] },)"));
        write(content.file("default.json"), sceneWith(""));
        write(content.file("broken.json"),
              sceneWith(R"("physics": { "ignoreLayerCollisions": [[8, 40], [1], 7] },)"));
        TestWorldOptions o;
        o.contentDir = content.path();
        tw = std::make_unique<TestWorld>(o);
        e = &tw->engine();
        ASSERT_TRUE(e->scenes().loadBuildList(content.file("build.json")));
    }
    // Loads a scene and runs two seconds: the car crosses the zone, the ball falls.
    void play(const char* scene) {
        // Only asks for the scene; the first of the frames below makes the switch. The route is 12
        // units long and the car's speed is 6, so it takes the whole two seconds, with the zone
        // half-way.
        e->scenes().load(scene);
        for (int i = 0; i < 100; ++i) e->frame(Time::kFixedStep);
    }
    // Looks the object up anew at each call, because each load replaces the objects and an old
    // pointer would dangle.
    std::string zoneSaw() { return e->find("Zone")->require<Recorder>().summary(); }
    std::string ballSaw() { return e->find("Ball")->require<Recorder>().summary(); }
};

TEST_F(SceneLayers, IgnoredPairsMeetNothingAndEachLoadStartsFromTheDefault) {
    play("Ignoring");
    // Taken once and used again after the next load: the matrix belongs to the engine's physics
    // world and outlives a scene, which is why a load has to reset it.
    PhysicsWorld& w = physicsWorld(*e);
    EXPECT_FALSE(w.layersCollide(8, 9));
    // The file says [3, 4] and [9, 8], and both are asked here the other way round: the order
    // within a pair does not matter.
    EXPECT_FALSE(w.layersCollide(4, 3));
    // Ignoring 8 against 9 must not switch off layer 8 against itself.
    EXPECT_TRUE(w.layersCollide(8, 8));
    EXPECT_EQ(zoneSaw(), "") << "the car walked through unseen";
    EXPECT_EQ(ballSaw(), "");
    // The slab is 1 high and centred at y = -3, so its underside is at -3.5; a ball below -5 has
    // passed it.
    EXPECT_LT(e->find("Ball")->transform().position().y, -5) << "and the ball fell through the slab";

    play("Default");
    EXPECT_TRUE(w.layersCollide(8, 9));
    EXPECT_TRUE(w.layersCollide(3, 4));
    // Compares only the start of the summary, as the number of "stay" calls after the x is not
    // fixed here.
    EXPECT_EQ(zoneSaw().rfind("enter Car, stay Car x", 0), 0u) << zoneSaw();
    EXPECT_NE(zoneSaw().find("leave Car"), std::string::npos);
    EXPECT_EQ(ballSaw().rfind("begin Slab", 0), 0u) << ballSaw();

    play("Ignoring");  // and the setting comes back with its scene
    EXPECT_EQ(zoneSaw(), "");
}

TEST_F(SceneLayers, AMalformedListRefusesTheFileNamingEachPlace) {
    play("Default");
    // The load is refused, so these frames go on with the Default scene.
    play("Broken");
    // The path names the place by index: [0][1] is the 40 in the first pair. The messages checked
    // below show that reading goes on after the first bad entry, so all three are reported at
    // once.
    EXPECT_TRUE(tw->logged("broken.json: field 'physics.ignoreLayerCollisions[0][1]': layers go from 0 to 31, got 40"))
        << tw->logText();
    EXPECT_TRUE(tw->logged(
        "broken.json: field 'physics.ignoreLayerCollisions[1]': expected a pair of layers [a, b], got an array of 1"));
    EXPECT_TRUE(tw->logged(
        "broken.json: field 'physics.ignoreLayerCollisions[2]': expected a pair of layers [a, b], got the number 7"));
    EXPECT_TRUE(tw->logged("scene 'Broken' was not loaded; the current scene goes on"));
    EXPECT_EQ(e->scenes().activeName(), "Default");
    // 40 & 31 is 8, so this asks about layer 8 against itself. A loader that wrapped 40 into range
    // instead of refusing it would have switched off that pair.
    EXPECT_TRUE(physicsWorld(*e).layersCollide(8, 40 & 31)) << "nothing of the broken file was applied";
}

}  // namespace
}  // namespace sktest
