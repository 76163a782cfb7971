// The character on foot walking through a small world: walls, steps, slopes,
// falls, thin walls at running speed, kinematic and dynamic bodies, trigger
// volumes, and the joystick turned by the camera's yaw.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/physics/character_motor.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "engine/scene_file.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "physics_fixture.h"

using sk::Vec3;

namespace {

class CharacterTest : public sktest::PhysicsTest {
public:
    using PhysicsTest::box;  // the table of cases builds through it
    // Runs once before the suite's first test. The scene file test names its components by type,
    // so the types must be registered by then.
    static void SetUpTestSuite() { sk::registerEngineTypes(); }

    // A capsule 1.8 m tall, 0.3 m in radius, its object's origin at its feet.
    sk::CharacterMotor& character(Vec3 at, float speed = 3) {
        sk::SceneObject& o = engine().createObject("Player");
        o.setTag("challan");
        o.transform().setPosition(at);
        auto& cap = o.add<sk::CapsuleCollider>();
        cap.setRadius(0.3f);
        cap.setHeight(1.8f);
        // Half of the height, which puts the capsule's lower end at the object's origin. Positions
        // can then be read as the height of the feet.
        cap.setCenter({0, 0.9f, 0});
        auto& m = o.add<sk::CharacterMotor>();
        m.speed = speed;
        return m;
    }
    // A fixed ramp rising along +Z from z0 at `degrees`, 4 m wide, `run` long.
    void ramp(float x, float z0, float degrees, float run) {
        // A run of 20 m at 30 degrees rises about 11.5 m.
        const float h = run * std::tan(degrees * sk::kDeg2Rad);
        sk::SceneObject& o = engine().createObject("ramp");
        o.transform().setPosition({x, 0, 0});
        // The corners are wound so that the front side faces up, towards the walker; the other
        // order would turn the triangles' front side down.
        o.add<sk::MeshCollider>().setMesh({{-2, 0, z0}, {-2, h, z0 + run}, {2, h, z0 + run}, {2, 0, z0}}, {0, 1, 2, 0, 2, 3});
    }
};

}  // namespace

// The cases share one world and one run, each on its own lane along Z. A builder gets its lane's
// x, and a check sees the position with that x taken off.
TEST_F(CharacterTest, WalksOverTheWorldAsItShould) {
    struct Case {
        const char* what;
        std::function<void(CharacterTest&, float x)> build;
        float speed;
        float seconds;
        std::function<void(const Vec3&)> check;
    };
    // The character starts at the origin walking along +Z, its front 0.3 m ahead.
    const Case cases[] = {
        {"a wall stops it", [](CharacterTest& t, float x) { t.box("wall", {x, 1.5f, 2.25f}, {4, 3, 0.5f}, 0, false); }, 3, 2,
         [](const Vec3& p) {
             // The wall's near face is at z = 2, and the capsule stops with its radius in front of
             // it. Unhindered, 2 s at 3 m/s would reach z = 6.
             EXPECT_NEAR(p.z, 2.0f - 0.3f, 0.03f);
             EXPECT_NEAR(p.y, 0, 0.02f);
         }},
        {"a 0.3 m step is climbed", [](CharacterTest& t, float x) { t.box("step", {x, 0.15f, 4}, {4, 0.3f, 5}, 0, false); }, 3, 2,
         [](const Vec3& p) {
             // The step begins at z = 1.5 and ends at 6.5, so 6 m of walking still ends on top of
             // it.
             EXPECT_GT(p.z, 3);
             EXPECT_NEAR(p.y, 0.3f, 0.02f);
         }},
        {"a 0.5 m step blocks it", [](CharacterTest& t, float x) { t.box("step", {x, 0.25f, 4}, {4, 0.5f, 5}, 0, false); }, 3, 2,
         [](const Vec3& p) {
             // Stopped a radius before the face at z = 1.5, and not lifted part of the way up.
             EXPECT_NEAR(p.z, 1.5f - 0.3f, 0.03f);
             EXPECT_NEAR(p.y, 0, 0.02f);
         }},
        {"a 30 degree slope is climbed", [](CharacterTest& t, float x) { t.ramp(x, 1, 30, 20); }, 3, 3,
         [](const Vec3& p) {
             EXPECT_GT(p.z, 5);
             // The slope starts at z = 1. The rounded lower end touches it beside the axis, so the
             // feet hover about 0.3 * (1 / cos 30 - 1) = 0.05 m above the line; the tolerance
             // covers that.
             EXPECT_NEAR(p.y, (p.z - 1) * std::tan(30 * sk::kDeg2Rad), 0.1f) << "on the slope";
         }},
        {"a 50 degree slope is not", [](CharacterTest& t, float x) { t.ramp(x, 1, 50, 20); }, 3, 3,
         [](const Vec3& p) {
             // A little way up the foot of the slope is allowed; climbing it over 3 s would end
             // far beyond both limits.
             EXPECT_LT(p.y, 0.35f);
             EXPECT_LT(p.z, 1.5f);
         }},
        {"a 5 cm wall holds it at 7 m/s", [](CharacterTest& t, float x) { t.box("thin", {x, 1.5f, 3}, {4, 3, 0.05f}, 0, false); }, 7,
         2, [](const Vec3& p) { EXPECT_NEAR(p.z, 3 - 0.025f - 0.3f, 0.03f); }},
        {"a kinematic box stops it",
         [](CharacterTest& t, float x) {
             // It has a mass, but as a kinematic body it must stand like a wall, with its near
             // face at z = 2.
             t.box("car", {x, 1, 3}, {2, 2, 2}, 1000).get<sk::RigidBody>()->setKinematic(true);
         },
         3, 2, [](const Vec3& p) { EXPECT_NEAR(p.z, 2 - 0.3f, 0.03f); }},
        {"a bus stops it", [](CharacterTest& t, float x) { t.box("bus", {x, 1.5f, 3.25f}, {10, 3, 2.5f}, 12000); }, 3, 2,
         [](const Vec3& p) { EXPECT_NEAR(p.z, 2 - 0.3f, 0.05f); }},
    };
    // Every case on a lane of its own, all walking at once.
    floor();
    std::vector<sk::CharacterMotor*> walkers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Lanes run from x = -42 to 42, 12 m apart. The widest obstacle, the bus, is 10 m across,
        // so neighbours stay 2 m apart.
        const float x = -42.0f + 12.0f * static_cast<float>(i);
        cases[i].build(*this, x);
        walkers.push_back(&character({x, 0, 0}, cases[i].speed));
    }
    // Lets walkers and bodies settle on the floor before the walk, with no input yet.
    steps(5);
    for (sk::CharacterMotor* m : walkers) m->setInput({0, 1});
    // 150 steps are 3 s, the longest case.
    for (int t = 0; t < 150; ++t) {
        // At 7 m/s a step covers 0.14 m, nearly three times the thickness of the 5 cm wall, so
        // testing only the end position of a step could miss it.
        steps(1);
        // A case whose time is up gets zero input and stands still while the longer ones go on;
        // its check then also shows that it stays put.
        for (size_t i = 0; i < std::size(cases); ++i)
            if (static_cast<float>(t + 1) * sk::Time::kFixedStep >= cases[i].seconds) walkers[i]->setInput({0, 0});
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const float x = -42.0f + 12.0f * static_cast<float>(i);
        cases[i].check(walkers[i]->simulatedPosition() - Vec3(x, 0, 0));
        // Sliding along an obstacle or drifting off a slope would show up as sideways movement.
        EXPECT_NEAR(walkers[i]->simulatedPosition().x, x, 0.01f) << "straight on";
    }
    // The bus is a dynamic body, so the walker could push it; it must hold its place while
    // blocking.
    EXPECT_NEAR(engine().find("bus")->transform().position().z, 3.25f, 0.02f) << "the bus is not shoved";
}

TEST_F(CharacterTest, FallsUnderGravityAndLands) {
    floor();
    sk::CharacterMotor& m = character({0, 3, 0});
    seconds(0.5f);
    // 3 - 1.23 = 1.77 m. The tolerance takes in the error of integrating in 0.02 s steps, about
    // 0.05 m here.
    EXPECT_NEAR(m.simulatedPosition().y, 3 - 0.5f * 9.81f * 0.25f, 0.1f) << "free fall";
    EXPECT_FALSE(m.isGrounded());
    // The whole 3 m fall takes about 0.78 s, so it lands early in this second.
    seconds(1);
    EXPECT_NEAR(m.simulatedPosition().y, 0, 0.02f);
    EXPECT_TRUE(m.isGrounded());
    EXPECT_FALSE(m.isWalking());
    steps(1);
    // The transform may trail the simulated position while moving; once at rest the two must
    // agree.
    EXPECT_NEAR(m.object().transform().position().y, m.simulatedPosition().y, 1e-4f) << "at rest, shown where it is";
}

TEST_F(CharacterTest, TriggerVolumesSeeItAndPlacingItMovesIt) {
    floor();
    // Spans z = 3.5 to 4.5, across the walk along +Z that comes later.
    auto& log = volume("fine", {0, 1, 4}, {3, 2, 1}).add<sktest::EventLog>();
    sk::CharacterMotor& m = character({0, 0, 0});
    // Placed inside a volume while standing still: the volume sees it.
    auto& still = volume("stop", {10, 1, 0}, {2, 2, 2}).add<sktest::EventLog>();
    // Written to the transform and not to the motor, which has to take the new place over instead
    // of putting the object back.
    m.object().transform().setPosition({10, 0, 0});
    steps(3);
    EXPECT_EQ(still.count("enter Player"), 1);
    EXPECT_NEAR(m.simulatedPosition().x, 10, 1e-4f) << "a script placing it moves it there";
    // Back to the start, so the walk through the other volume begins from a known place.
    m.object().transform().setPosition({0, 0, 0});
    m.setInput({0, 1});
    seconds(2);
    EXPECT_EQ(log.count("enter Player"), 1) << log.summary();
    // Stops here if nothing was recorded, since the next line reads the first element.
    ASSERT_FALSE(log.enterTags.empty());
    EXPECT_EQ(log.enterTags[0], "challan");
    // 6 m of walking would end near z = 6, past the volume's far side.
    EXPECT_GT(m.simulatedPosition().z, 5) << "a volume does not stop it";
}

TEST_F(CharacterTest, TheJoystickMovesItRelativeToTheCamera) {
    floor();
    sk::SceneObject& canvas = engine().createObject("Canvas");
    canvas.add<sk::UiRect>().setStretch(sk::Vec2(0), sk::Vec2(1));
    sk::SceneObject& pad = engine().createObject("JoyStick", &canvas);
    // Centred at (200, 200) and 200 wide and high, so its middle is where the finger goes down
    // below.
    pad.add<sk::UiRect>().setPoint(sk::Vec2(0), sk::Vec2(200, 200), sk::Vec2(200, 200));
    pad.add<sk::Image>();
    pad.add<sk::Joystick>();
    sk::SceneObject& cam = engine().createObject("Camera");
    // Only the yaw may steer. If the tilt counted too, part of the push would point into the
    // ground and the walk would be slower than 3 m/s.
    cam.transform().setEulerAngles({20, 90, 0});  // looking along +X, tilted down
    sk::CharacterMotor& m = character({0, 0, 0});
    m.camera = cam.ref();
    m.joystick = pad.ref();
    sk::Animator& legs = m.object().add<sk::Animator>();
    legs.parameters.push_back("walk");
    legs.build();
    steps(2);
    EXPECT_FALSE(legs.getBool("walk"));
    sk::UiPointer& pointer = sk::uiLayer(engine()).pointer();
    pointer.pointerDown(1, {200, 200});
    // 100 units from the middle is half the pad's size, a full push.
    pointer.pointerMove(1, {200, 300});  // pushed up: away from the camera
    seconds(1);
    EXPECT_TRUE(m.isWalking());
    EXPECT_TRUE(legs.getBool("walk")) << "its animator walks with it";
    // One second at the full 3 m/s. Up on the pad is the camera's forward, which is world +X here.
    EXPECT_NEAR(m.simulatedPosition().x, 3, 0.1f);
    EXPECT_NEAR(m.simulatedPosition().z, 0, 0.01f);
    EXPECT_NEAR(m.object().transform().eulerAngles().y, 90, 1) << "it faces the way it walks";
    // The finger is still down at this point, so the motor must treat a switched-off joystick as
    // released and not keep its last value.
    pad.setActive(false);  // switched off at the fine position
    steps(2);
    // Read two steps after the switch, so it is the resting place that gets compared, not the
    // moment of stopping.
    const Vec3 stopped = m.simulatedPosition();
    seconds(0.5f);
    EXPECT_FALSE(m.isWalking());
    EXPECT_FALSE(legs.getBool("walk"));
    EXPECT_NEAR(m.simulatedPosition().x, stopped.x, 1e-4f);
}

TEST_F(CharacterTest, ACarDrivingIntoItShovesItAside) {
    floor();
    // Its front is at z = -1, 2 m ahead of its centre, and the character's back is at 0.7. They
    // meet after about 0.85 s.
    sk::SceneObject& car = box("car", {0, 0.8f, -3}, {2, 1.6f, 4}, 0, false);  // moved by its transform, as path movers are
    sk::CharacterMotor& m = character({0, 0, 1});
    steps(2);
    for (int i = 0; i < 100; ++i) {
        // Setting the transform gives the car no velocity to read, so the character must find out
        // from the overlap that it is being pushed.
        car.transform().setPosition({0, 0.8f, -3 + 0.04f * static_cast<float>(i)});  // 2 m/s
        steps(1);
        // Distance from the car's front to the back of the capsule; negative means overlap. The
        // limit of 6 cm is one and a half steps of the car.
        const float gap = m.simulatedPosition().z - 0.3f - (car.transform().position().z + 2);
        ASSERT_GT(gap, -0.06f) << "step " << i << ": never deep inside the car";
    }
    // The car's front ends at z = 2.96, so a character pushed ahead of it stands near 3.26.
    EXPECT_GT(m.simulatedPosition().z, 3) << "pushed ahead of it";
    // Shoved along the ground, neither lifted onto the car nor pressed into the floor.
    EXPECT_NEAR(m.simulatedPosition().y, 0, 0.05f);
}

// The same pieces from a scene file: a player on foot with its follow camera
// and the joystick, walked by a finger on the joystick; a bad field is refused
// with its place.
TEST_F(CharacterTest, FromASceneFile) {
    // References are given as names or paths. Player names Main Camera and Main Camera names
    // Player, so whichever comes first refers to an object further down and the links must work in
    // both directions.
    const char* const scene = R"({ "objects": [
  { "name": "floor", "components": [ { "type": "BoxCollider", "fields": { "center": [0, -0.5, 0], "size": [100, 1, 100] } } ] },
  { "name": "Player", "tag": "challan", "components": [
      { "type": "CapsuleCollider", "fields": { "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0] } },
      { "type": "CharacterMotor", "fields": { "speed": 3, "camera": "Main Camera", "joystick": "Canvas/JoyStick" } } ] },
  { "name": "Main Camera", "transform": { "position": [0, 2, -4] }, "components": [
      { "type": "SmoothFollow", "fields": { "target": "Player", "distance": 4, "height": 2, "headingDamping": 0 } },
      { "type": "CameraShake", "fields": { "shakeOnEnable": false } } ] },
  { "name": "Canvas", "components": [ { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } } ],
    "children": [ { "name": "JoyStick", "components": [
        { "type": "UiRect", "fields": { "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200], "sizeDelta": [200, 200] } },
        { "type": "Image" }, { "type": "Joystick", "fields": { "deadZone": 0.2 } } ],
      "children": [ { "name": "Knob", "components": [ { "type": "UiRect", "fields": { "sizeDelta": [80, 80] } }, { "type": "Image" } ] } ] } ] }
] })";
    std::vector<sk::SceneError> errors;
    sk::SceneDocumentPtr doc = sk::parseSceneDocument(scene, "onfoot.json", tw.dir().path(), errors);
    // Builds only if parsing gave a document, and prints the first error if either stage fails.
    ASSERT_TRUE(doc && sk::buildScene(engine(), *doc, errors)) << (errors.empty() ? "" : errors[0].text());
    steps(3);
    sk::uiLayer(engine()).pointer().pointerDown(1, {200, 200});
    // The same full push as in the joystick test, well outside the dead zone of 0.2.
    sk::uiLayer(engine()).pointer().pointerMove(1, {200, 300});
    seconds(2);
    sk::SceneObject& player = engine().require("Player");
    // Up to 6 m at 3 m/s. The camera starts behind the player looking along +Z, so pushing up
    // leads away from it.
    EXPECT_GT(player.transform().position().z, 4) << "walked away from the camera";
    // The joystick also writes its value to the engine's store; a full push upwards reads as 1.
    EXPECT_NEAR(engine().store().getFloat("JoyStickValY"), 1, 1e-4f);
    const sk::Vec3 cam = engine().require("Main Camera").transform().position();
    EXPECT_LT(cam.z, player.transform().position().z - 2) << "the camera follows behind";
    // The knob moves with the finger to the rim, half of the pad's 200 units above its middle.
    EXPECT_EQ(engine().require("Canvas/JoyStick/Knob").get<sk::UiRect>()->anchoredPosition, sk::Vec2(0, 100));

    // Leaves only errors from the document below, so errors[0] belongs to it.
    errors.clear();
    auto bad = sk::parseSceneDocument(R"({ "objects": [ { "name": "P", "components": [
        { "type": "CharacterMotor", "fields": { "maxSlope": "steep" } } ] } ] })", "bad.json", tw.dir().path(), errors);
    // The text is well formed, so it parses; the string given for a number field is refused only
    // when the scene is built.
    ASSERT_TRUE(bad);
    EXPECT_FALSE(sk::buildScene(engine(), *bad, errors));
    ASSERT_FALSE(errors.empty());
    // The message must lead to the spot: file, object, component and field, in that order.
    EXPECT_NE(errors[0].text().find("bad.json: P: component CharacterMotor: field 'maxSlope'"), std::string::npos)
        << errors[0].text();
}
