// Particle bursts headless: the count and the storage made at creation, lives
// and directions, size and colour over life, replays on the same particles,
// a pause holding them, no allocation per frame, and bad scene fields.
#include <gtest/gtest.h>

#include <cmath>

#include "alloc_counter/alloc_counter.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/visual/particle_burst.h"
#include "test_world.h"

using sk::ParticleBurst;
using sk::Vec3;

namespace {

// Each test gets its own engine through world_. burst() gives a test a component on a new object,
// and frames() then steps time so that ages and positions can be read back. The engine types are
// registered once for the suite, since they do not depend on a world.
class BurstTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so component types are known before a world
    // adds or parses one.
    static void SetUpTestSuite() { sk::registerEngineTypes(); }
    // A burst on a new object; fields set before it is created (inactive first).
    ParticleBurst& burst(void (*setup)(ParticleBurst&) = nullptr, Vec3 at = Vec3(0)) {
        // The order matters: the object is switched off before the component is added, so the
        // storage is sized and the first play happens only at setActive(true), after setup has
        // written its fields. A count changed after burst() returns is too late to enlarge the
        // storage. setup is a plain function pointer, so lambdas passed here cannot capture.
        sk::SceneObject& o = world_.engine().createObject("Sparks");
        o.setActive(false);
        o.transform().setPosition(at);
        ParticleBurst& b = o.add<ParticleBurst>();
        if (setup) setup(b);
        o.setActive(true);
        return b;
    }
    // The expected lives and falls below count on one frame being 1/60 s, so 30 frames are half a
    // second.
    void frames(int n) { world_.frames(n); }
    sktest::TestWorld world_;
};

}  // namespace

TEST_F(BurstTest, CountAndStorageAreFixedAtCreation) {
    ParticleBurst& b = burst([](ParticleBurst& p) { p.count = 30; });
    EXPECT_EQ(b.aliveCount(), 30) << "plays on enable";
    EXPECT_EQ(b.capacity(), 30);
    EXPECT_EQ(b.playCount(), 1);
    // Play takes the smaller of count and capacity: 50 against a storage of 30 gives 30, and 10
    // further down gives 10. Growing here would move the particles and allocate during play.
    b.count = 50;
    b.Play();
    EXPECT_EQ(b.aliveCount(), 30) << "a later count is held to the storage";
    b.count = 10;
    b.Play();
    EXPECT_EQ(b.aliveCount(), 10);

    ParticleBurst& quiet = burst([](ParticleBurst& p) { p.playOnEnable = false; });
    EXPECT_FALSE(quiet.isPlaying());
    quiet.object().setActive(false);
    quiet.Play();
    EXPECT_FALSE(quiet.isPlaying()) << "switched off, Play does nothing";
}

TEST_F(BurstTest, ParticlesLiveTheirLifetime) {
    // The limits sit one frame either side of the exact time, so rounding in the summed ages
    // cannot decide the result: 0.5 s is 30 frames, checked at 29 and 31. Variation only shortens
    // a life: 1.0 s with 0.5 gives lives between 0.5 s and 1.0 s, hence nothing dead at 29 and
    // nothing left at 61.
    struct Case {
        float lifetime, variation;
        int aliveFrames;  // frames of 1/60 s after which all still live
        int deadFrames;   // frames after which none does
    } cases[] = {{0.5f, 0, 29, 31}, {1.0f, 0.5f, 29, 61}, {0.25f, 0, 14, 16}};
    for (const Case& c : cases) {
        // This burst has already played with the default fields, so the values set next count only
        // from the explicit Play. The 40 asked for is held to the 20 places made at creation.
        ParticleBurst& b = burst(nullptr);
        b.lifetime = c.lifetime;
        b.lifetimeVariation = c.variation;
        b.count = 40;
        b.Play();
        frames(c.aliveFrames);
        EXPECT_EQ(b.aliveCount(), 20) << "life " << c.lifetime << ": the default count of 20, all alive";
        frames(c.deadFrames - c.aliveFrames);
        EXPECT_EQ(b.aliveCount(), 0) << "life " << c.lifetime << " variation " << c.variation;
        for (const auto& p : b.particles()) EXPECT_LT(p.age, p.lifetime);
        b.object().engine().destroy(b.object());
        frames(1);
    }
}

TEST_F(BurstTest, DirectionsStayWithinTheSpreadAroundTheObjectsUp) {
    // Spread is the largest angle in degrees away from the object's up, not the full width of the
    // cone, so 180 covers the whole sphere. Turning 90 degrees about X carries up from +Y to +Z,
    // which shows that directions follow the object and not the world.
    struct Case {
        float spread;
        Vec3 euler;  // the object's rotation
        Vec3 axis;   // its up in the world
    } cases[] = {{0, {0, 0, 0}, {0, 1, 0}}, {30, {0, 0, 0}, {0, 1, 0}}, {30, {90, 0, 0}, {0, 0, 1}},
                 {180, {0, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases) {
        sk::SceneObject& o = world_.engine().createObject("Cone");
        o.transform().setEulerAngles(c.euler);
        ASSERT_LT(glm::length(o.transform().up() - c.axis), 1e-4f);
        auto& b = o.add<ParticleBurst>();
        b.spread = c.spread;
        b.count = 200;
        b.speed = 2;
        b.speedVariation = 0.5f;
        b.Play();
        float widest = 0;
        // No frame runs between Play and this loop, so these are launch velocities that gravity
        // has not yet bent. Speed 2 with variation 0.5 must give lengths from 1 to 2.
        for (const auto& p : b.particles()) {
            const float s = glm::length(p.velocity);
            EXPECT_GE(s, 1 - 1e-4f);
            EXPECT_LE(s, 2 + 1e-4f);
            widest = std::max(widest, sk::angleBetween(p.velocity, c.axis));
        }
        EXPECT_LE(widest, c.spread + 0.1f) << "spread " << c.spread;
        if (c.spread > 0) {
            // The upper limit alone would pass if the particles all went straight up. The floor is
            // 24 degrees for a spread of 30, and for 180 it is 120, because 0.8 of 180 would be
            // 144 and few random directions come that close to straight down.
            EXPECT_GT(widest, std::min(c.spread * 0.8f, 120.0f)) << "the cone is filled out towards its edge";
        }
    }
}

TEST_F(BurstTest, SizeAndColourChangeOverLifeAndGravityPulls) {
    // One particle with no launch speed leaves gravity as the only motion. 30 frames are half of
    // its 1 s life, so size and colour channels going between 0 and 1 should read 0.5.
    ParticleBurst& b = burst([](ParticleBurst& p) {
        p.count = 1;
        p.spread = 0;
        p.speed = 0;
        p.speedVariation = 0;
        p.gravity = 10;
        p.lifetime = 1;
        p.startSize = 1;
        p.endSize = 0;
        p.startColor = {1, 0, 0, 1};
        p.endColor = {0, 0, 1, 0};
    }, Vec3(0, 5, 0));
    frames(30);
    ASSERT_EQ(b.aliveCount(), 1);
    const auto& p = b.particles()[0];
    EXPECT_NEAR(b.sizeOf(p), 0.5f, 0.01f);
    EXPECT_NEAR(b.colorOf(p).r, 0.5f, 0.01f);
    EXPECT_NEAR(b.colorOf(p).b, 0.5f, 0.01f);
    EXPECT_NEAR(b.colorOf(p).a, 0.5f, 0.01f);
    // The expected height is 5 - 1.25 = 3.75. Adding up the fall in steps of 1/60 s can differ
    // from the formula by about 0.04, which the tolerance of 0.1 allows.
    EXPECT_NEAR(p.position.y, 5 - 0.5f * 10 * 0.25f, 0.1f) << "fallen about g t² / 2";
}

TEST_F(BurstTest, ReplaysReuseTheSameParticlesAndAllocateNothing) {
    ParticleBurst& b = burst([](ParticleBurst& p) { p.count = 100; p.gravity = 9.8f; });
    // Frames run before the counter is read, so one-time allocations of the first frames are not
    // charged to the loop. Everything from there to the final comparison is counted, so code added
    // in between must not allocate either.
    frames(5);
    const ParticleBurst::Particle* storage = b.particles().data();
    const uint64_t before = skalloc::allocations();
    for (int round = 0; round < 5; ++round) {
        b.Play();
        EXPECT_EQ(b.particles().data(), storage);
        EXPECT_EQ(b.aliveCount(), 100);
        frames(40);
        b.Stop();
        frames(2);
        EXPECT_EQ(b.aliveCount(), 0);
    }
    b.object().setActive(false);
    b.object().setActive(true);  // plays again on enable
    frames(10);
    EXPECT_EQ(skalloc::allocations(), before) << "frames, plays, stops and re-enabling allocate nothing";
    EXPECT_EQ(b.particles().data(), storage);
    // One play on the first enable, five in the loop and one on re-enabling make 7.
    EXPECT_EQ(b.playCount(), 7);
}

TEST_F(BurstTest, APauseHoldsTheParticlesAndSwitchingOffClearsThem) {
    ParticleBurst& b = burst([](ParticleBurst& p) { p.count = 5; p.lifetime = 2; });
    frames(10);
    const Vec3 at = b.particles()[0].position;
    const float age = b.particles()[0].age;
    // 120 frames are 2 s, the full lifetime, on top of the 10 already run. Particles aged by
    // unscaled time would be dead by now; exact equality also rules out any small drift.
    world_.engine().setTimeScale(0);
    frames(120);
    EXPECT_EQ(b.aliveCount(), 5);
    EXPECT_EQ(b.particles()[0].position, at);
    EXPECT_EQ(b.particles()[0].age, age);
    world_.engine().setTimeScale(1);
    // No frame follows, so both the particles and the entry in the live list must be gone by the
    // time setEnabled returns.
    b.setEnabled(false);
    EXPECT_EQ(b.aliveCount(), 0);
    EXPECT_TRUE(std::find(sk::liveParticleBursts().begin(), sk::liveParticleBursts().end(), &b) ==
                sk::liveParticleBursts().end());
}

TEST_F(BurstTest, BadSceneFieldsAreRefusedWithTheirPlace) {
    std::vector<sk::SceneError> errors;
    auto doc = sk::parseSceneDocument(R"({ "objects": [ { "name": "Coin", "children": [ { "name": "Sparkle",
        "components": [ { "type": "ParticleBurst", "fields": { "count": 0, "lifetime": 0, "spread": 200,
                                                                "startSize": -1, "texture": "spark" } } ] } ] } ] })",
                                      "coin.json", world_.dir().path(), errors);
    EXPECT_FALSE(doc && sk::buildScene(world_.engine(), *doc, errors));
    std::string text;
    for (const auto& e : errors) text += e.text() + "\n";
    // One build has to report the four bad fields together, and each message carries the object
    // path, the component and the field. Stopping at the first error would fail this loop.
    for (const char* field : {"'count'", "'lifetime'", "'spread'", "'startSize'"})
        EXPECT_NE(text.find(std::string("Coin/Sparkle: component ParticleBurst: field ") + field), std::string::npos)
            << field << " in:\n" << text;
    EXPECT_NE(text.find("coin.json"), std::string::npos) << text;
    EXPECT_NE(text.find("'spread': 200 is outside 0 .. 180"), std::string::npos) << text;

    errors.clear();
    doc = sk::parseSceneDocument(R"({ "objects": [ { "name": "Coin", "components": [ { "type": "ParticleBurst",
        "fields": { "count": 12, "speed": 5, "spread": 180, "lifetime": 0.6, "gravity": 4, "startSize": 0.3,
                    "endSize": 0, "startColor": [1, 0.9, 0.2, 1], "endColor": [1, 0.5, 0, 0], "additive": true,
                    "playOnEnable": false, "seed": 7 } } ] } ] })",
                                 "coin.json", world_.dir().path(), errors);
    ASSERT_TRUE(doc && sk::buildScene(world_.engine(), *doc, errors)) << (errors.empty() ? "" : errors[0].text());
    auto& b = world_.engine().find("Coin")->require<ParticleBurst>();
    EXPECT_FALSE(b.isPlaying());
    // Nothing has played yet, so the storage comes from creation and not from the first Play. The
    // message sent next is then the only thing that can bring the 12 particles to life.
    EXPECT_EQ(b.capacity(), 12);
    b.object().sendMessage("Play");
    EXPECT_EQ(b.aliveCount(), 12);
}
