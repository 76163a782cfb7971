// The ball-run kit played headless: balls pushed along the track tiles roll
// over the seams between them without a bump, the hammer's swinging head
// knocks a ball away, and the prefabs keep the children the ball scripts reach
// by index in their places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/emission_script.h"
#include "effects/spinners.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/visual/visuals.h"
#include "game_types.h"
#include "test_world.h"

namespace {

// A steady push on the ball's body, as the ball controller gives it.
class Pusher : public sk::Behaviour {
    SK_TYPE(Pusher, sk::Behaviour)
public:
    sk::Vec3 force{0};
    static void describe(sk::TypeBuilder<Pusher>&) {}
    void physicsStep() override { object().get<sk::RigidBody>()->addForce(force); }
};

struct BallrunKit : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();

    void SetUp() override {
        skapp::registerGameTypes();
        sk::registerType<Pusher>();
        ASSERT_TRUE(sk::loadSceneFile(e, SK_TEST_SCENES "/ballrun_kit.json", e.config().contentDir)) << world.logText();
    }
    sk::SceneObject& get(const char* path) {
        sk::SceneObject* o = e.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    void push(const char* ball, sk::Vec3 force) { get(ball).add<Pusher>().force = force; }
};

// The highest the ball rose above (or sank below) its resting height, and the
// fastest it moved up or down, while it was inside a stretch of the track.
struct Bumps {
    float height = 0, vertical = 0;
    int samples = 0;
    void add(float dy, float vy) {
        height = std::max(height, std::fabs(dy));
        vertical = std::max(vertical, std::fabs(vy));
        ++samples;
    }
};

TEST_F(BallrunKit, ABallRollsAcrossTheTileSeamsWithoutABump) {
    // Lane 1: three straights in a row, then the ramp up 1 m; lane 2: a
    // straight, the bend and a straight across it, crossed on a diagonal.
    push("Ball1", sk::Vec3(0, 0, 2));
    push("Ball2", sk::Vec3(1.4f, 0, 1.4f));
    sk::RigidBody& b1 = *get("Ball1").get<sk::RigidBody>();
    sk::RigidBody& b2 = *get("Ball2").get<sk::RigidBody>();
    e.runFrames(20);  // settled on the tile
    Bumps flat1, flat2;
    float top1 = 0, onRamp = 0;
    bool reachedTop = false;
    for (int i = 0; i < 8 * 60; ++i) {
        e.frame(1.0f / 60);
        const sk::Vec3 p1 = b1.position(), p2 = b2.position();
        // Seams at z = 2 and z = 6 between the straights.
        if (p1.z > -1 && p1.z < 9.5f) flat1.add(p1.y - 0.5f, b1.velocity().y);
        if (p1.z > 18.5f && p1.z < 21.5f) {
            reachedTop = true;
            top1 = std::max(top1, std::fabs(p1.y - 1.5f));
        }
        // The ramp rises 1 m over its 4 m as a smoothstep in 8 flat facets
        // (up to 12 mm off the curve between the folds): the ball's centre
        // stays about a radius off it, along its normal, without a hop.
        if (p1.z > 10.2f && p1.z < 13.8f) {
            const float t = (p1.z - 10) / 4, slope = 6 * t * (1 - t) / 4;
            const float surface = t * t * (3 - 2 * t) + 0.5f * std::sqrt(1 + slope * slope);
            onRamp = std::max(onRamp, std::fabs(p1.y - surface));
        }
        // Seams at z = 2 (straight to bend) and x = 22 (bend to straight).
        if (p2.x > 19.2f && p2.x < 24.5f && p2.z < 5.5f) flat2.add(p2.y - 0.5f, b2.velocity().y);
    }
    EXPECT_GT(flat1.samples, 60);
    EXPECT_GT(flat2.samples, 60);
    EXPECT_LT(flat1.height, 0.004f) << "straight to straight";
    EXPECT_LT(flat1.vertical, 0.05f) << "straight to straight";
    EXPECT_LT(flat2.height, 0.004f) << "straight, bend, straight";
    EXPECT_LT(flat2.vertical, 0.05f) << "straight, bend, straight";
    EXPECT_TRUE(reachedTop) << "the ramp climbed, z = " << b1.position().z;
    EXPECT_LT(top1, 0.004f) << "on the straight at the top of the ramp";
    EXPECT_LT(onRamp, 0.025f) << "up the ramp";
    std::printf("flat %.4f m %.4f m/s; bend %.4f m %.4f m/s; ramp %.4f m; top %.4f m\n", flat1.height, flat1.vertical,
                flat2.height, flat2.vertical, onRamp, top1);
}

TEST_F(BallrunKit, TheHammersSwingingHeadKnocksTheBallAway) {
    sk::RigidBody& ball = *get("Ball3").get<sk::RigidBody>();
    const sk::Vec3 start = ball.position();
    float fastest = 0;
    for (int i = 0; i < 3 * 60; ++i) {
        e.frame(1.0f / 60);
        const sk::Vec3 v = ball.velocity();
        fastest = std::max(fastest, std::hypot(v.x, v.z));
    }
    const sk::Vec3 end = ball.position();
    EXPECT_GT(fastest, 2.0f) << "the head hit it";
    EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 1.5f);
    std::printf("hammer: fastest %.2f m/s, moved %.2f m\n", fastest, std::hypot(end.x - start.x, end.z - start.z));
}

TEST_F(BallrunKit, PrefabsKeepTheChildrenTheBallScriptsReachByIndex) {
    e.runFrames(2);
    // Coin: the trigger on the root; child 0 the pick-up effect, waiting
    // inactive; child 1 the spinning coin.
    sk::SceneObject& coin = get("Coin");
    EXPECT_EQ(coin.tag(), "Coins");
    ASSERT_GE(coin.childCount(), 2u);
    ASSERT_NE(coin.get<sk::BoxCollider>(), nullptr);
    EXPECT_TRUE(coin.get<sk::BoxCollider>()->isTrigger());
    sk::SceneObject& effect = coin.child(0);
    ASSERT_NE(effect.get<sk::ParticleBurst>(), nullptr);
    EXPECT_FALSE(effect.activeSelf());
    sk::SceneObject& spin = coin.child(1);
    ASSERT_NE(spin.get<sk::MeshRenderer>(), nullptr);
    ASSERT_NE(spin.get<rotate>(), nullptr);

    // Laser switch: child 0 its (switched off) camera, child 1 the laser
    // with "islazer", child 2 the glow with its emission behaviour off.
    sk::SceneObject& laser = get("Laser");
    EXPECT_EQ(laser.tag(), "button");
    ASSERT_GE(laser.childCount(), 3u);
    ASSERT_NE(laser.child(0).get<sk::Camera>(), nullptr);
    EXPECT_FALSE(laser.child(0).get<sk::Camera>()->enabled());
    sk::Animator* beam = laser.child(1).get<sk::Animator>();
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->currentState(), "idle");
    ASSERT_NE(laser.child(2).get<EmissionScript>(), nullptr);
    EXPECT_FALSE(laser.child(2).get<EmissionScript>()->enabled());
    ASSERT_NE(laser.child(2).get<sk::MeshRenderer>(), nullptr);

    // Hurdle: child 0 the block, weightless until the ball passes.
    sk::SceneObject& hurdle = get("Hurdle");
    EXPECT_EQ(hurdle.tag(), "hurdles");
    ASSERT_GE(hurdle.childCount(), 1u);
    ASSERT_NE(hurdle.child(0).get<sk::RigidBody>(), nullptr);
    EXPECT_FALSE(hurdle.child(0).get<sk::RigidBody>()->useGravity());

    // Jet path: child 0 carries the animator, off until the ball touches it.
    sk::SceneObject& jet = get("Jet");
    EXPECT_EQ(jet.tag(), "jetpathanim");
    ASSERT_GE(jet.childCount(), 1u);
    ASSERT_NE(jet.child(0).get<sk::Animator>(), nullptr);
    EXPECT_FALSE(jet.child(0).get<sk::Animator>()->enabled());

    // Balls: tagged "Player", their own renderer and a child "pivot"; the
    // looks are different materials that every ball's library holds.
    for (const char* name : {"Ball1", "Ball2", "Ball3", "Ball4", "Ball5"}) {
        sk::SceneObject& ball = get(name);
        EXPECT_EQ(ball.tag(), "Player") << name;
        EXPECT_NE(ball.get<sk::MeshRenderer>(), nullptr) << name;
        EXPECT_NE(e.find(std::string(name) + "/pivot"), nullptr) << name;
    }
    EXPECT_NE(get("Ball1").get<sk::MeshRenderer>()->sharedMaterial()->name(),
              get("Ball2").get<sk::MeshRenderer>()->sharedMaterial()->name());

    // The rest of the tagged pieces and their trigger volumes.
    for (auto [path, tag] : {std::pair{"Pad", "spawn1"}, {"Crate", "crate"}}) EXPECT_EQ(get(path).tag(), tag);
    EXPECT_TRUE(get("Crate").get<sk::RigidBody>()->isKinematic());
    for (const char* path : {"Pad", "Checkpoint", "Finish", "Hurdle", "Jet"})
        EXPECT_TRUE(get(path).get<sk::BoxCollider>()->isTrigger()) << path;
    EXPECT_NE(e.find("Finish/FinishPoint"), nullptr);
    EXPECT_NE(e.find("Checkpoint/Marker"), nullptr);
}

TEST_F(BallrunKit, TheKitsPartsMoveAsTheirParametersSay) {
    // The coin turns about the vertical, standing on its edge.
    sk::SceneObject& spin = get("Coin").child(1);
    const sk::Quat before = spin.transform().rotation();
    e.runFrames(30);
    const sk::Quat after = spin.transform().rotation();
    const sk::Vec3 axis = after * sk::Vec3(0, 0, 1);
    EXPECT_NEAR(std::fabs(axis.y), 1.0f, 1e-3f) << "spins about the vertical";
    EXPECT_LT(std::fabs(glm::dot(before, after)), 0.99f) << "and has turned";
    const sk::Vec3 face = after * sk::Vec3(1, 0, 0);
    EXPECT_NEAR(face.y, 0.0f, 1e-3f) << "its faces stay upright";

    // The pick-up effect plays as it is switched on.
    sk::SceneObject& effect = get("Coin").child(0);
    effect.setActive(true);
    e.runFrames(1);
    EXPECT_GT(effect.get<sk::ParticleBurst>()->aliveCount(), 0u);

    // "islazer" fires the beam and lets it go again; "isCoin" pops the pop-ups up.
    sk::Animator& beam = *get("Laser").child(1).get<sk::Animator>();
    beam.setBool("islazer", true);
    e.runFrames(5);
    EXPECT_EQ(beam.currentState(), "fire");
    beam.setBool("islazer", false);
    e.runFrames(2);
    EXPECT_EQ(beam.currentState(), "idle");
    for (const char* popup : {"CoinsPopUpText", "CheckPointPopUpText"}) {
        sk::Animator& a = *get(popup).get<sk::Animator>();
        EXPECT_LT(get(popup).transform().localScale().x, 0.01f) << popup;
        a.setBool("isCoin", true);
        e.runFrames(30);
        EXPECT_NEAR(get(popup).transform().localScale().x, 1.0f, 1e-3f) << popup;
    }

    // The hurdle's block falls once its gravity is on.
    sk::RigidBody& block = *get("Hurdle").child(0).get<sk::RigidBody>();
    const float high = block.position().y;
    e.runFrames(30);
    EXPECT_NEAR(block.position().y, high, 1e-3f) << "weightless, it hangs";
    block.setUseGravity(true);
    e.runFrames(30);
    EXPECT_LT(block.position().y, high - 1.0f);
}

}  // namespace
