// Camera behaviours as scripts use them: a look-at retargeted mid-way, a
// follow switched off and on and retargeted, a shake on top of a follow.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/registry.h"
#include "engine/visual/camera_behaviours.h"
#include "test_world.h"

using sk::Vec3;

namespace {

class CameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sk::registerEngineTypes(); }
    sk::Engine& e() { return world_.engine(); }
    sk::SceneObject& at(const char* name, Vec3 p) {
        sk::SceneObject& o = e().createObject(name);
        o.transform().setPosition(p);
        return o;
    }
    void frame(int n = 1) { world_.frames(n); }
    // Degrees between where an object looks and the direction to a point.
    static float offAxis(const sk::SceneObject& cam, const sk::SceneObject& target) {
        return sk::angleBetween(cam.transform().forward(), target.transform().position() - cam.transform().position());
    }
    sktest::TestWorld world_;
};

}  // namespace

TEST_F(CameraTest, LookAtTurnsSmoothlyToANewTarget) {
    sk::SceneObject& a = at("A", {10, 0, 0});
    sk::SceneObject& b = at("B", {0, 5, 10});
    sk::SceneObject& cam = at("Camera", {0, 0, 0});
    auto& look = cam.add<sk::SmoothLookAt>();
    look.target = a.ref();
    frame(60);
    EXPECT_LT(offAxis(cam, a), 1);
    frame(10);
    look.SetTarget(b.ref());  // mid-way through nothing in particular: from rest on A
    float last = offAxis(cam, b);
    sk::Quat prev = cam.transform().rotation();
    float biggestTurn = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        const float off = offAxis(cam, b);
        EXPECT_LE(off, last + 0.05f) << "frame " << i << ": always closing on the new target";
        last = off;
        const float turn = sk::angleBetween(prev * Vec3(0, 0, 1), cam.transform().forward());
        biggestTurn = std::max(biggestTurn, turn);
        prev = cam.transform().rotation();
    }
    EXPECT_LT(last, 0.5f) << "converged";
    EXPECT_LT(biggestTurn, 10) << "no frame jumps: the first closes 1 - e^(-5/60) of ~100 degrees";

    // A target that moves every frame is tracked with a small lag.
    for (int i = 0; i < 120; ++i) {
        b.transform().setPosition({10 * std::sin(static_cast<float>(i) * 0.005f), 5, 10});
        frame();
    }
    EXPECT_LT(offAxis(cam, b), 5) << "3 m/s across at 11 m: about 3 degrees behind";
}

TEST_F(CameraTest, FollowSwitchesOffAndOnAndRetargetsWithoutJumps) {
    sk::SceneObject& a = at("A", {0, 0, 0});
    sk::SceneObject& b = at("B", {-20, 0, 0});
    b.transform().setEulerAngles({0, 90, 0});  // heading along +X
    sk::SceneObject& cam = at("Camera", {3, 4, -2});
    auto& follow = cam.add<sk::SmoothFollow>();
    follow.target = a.ref();
    frame(240);
    auto expectPlace = [&](Vec3 want, const char* what) {
        const Vec3 p = cam.transform().position();
        EXPECT_NEAR(p.x, want.x, 0.05f) << what;
        EXPECT_NEAR(p.y, want.y, 0.05f) << what;
        EXPECT_NEAR(p.z, want.z, 0.05f) << what;
    };
    expectPlace({0, 2.5f, -6}, "behind and above the target");
    EXPECT_LT(sk::angleBetween(cam.transform().forward(), Vec3(0, 1.2f, 0) - cam.transform().position()), 0.5f);

    follow.setEnabled(false);
    a.transform().setPosition({20, 0, 0});
    frame(30);
    expectPlace({0, 2.5f, -6}, "switched off, it stays");

    follow.setEnabled(true);
    float gap = glm::length(cam.transform().position() - Vec3(20, 2.5f, -6));
    float biggestStep = 0;
    for (int i = 0; i < 60; ++i) {
        const Vec3 before = cam.transform().position();
        frame();
        biggestStep = std::max(biggestStep, glm::length(cam.transform().position() - before));
    }
    EXPECT_LT(biggestStep, 0.1f * gap) << "switched on, it glides from where it was";

    // Retargeted on its way.
    follow.SetTarget(b.ref());
    gap = glm::length(cam.transform().position() - Vec3(-26, 2.5f, 0));
    biggestStep = 0;
    for (int i = 0; i < 300; ++i) {
        const Vec3 before = cam.transform().position();
        frame();
        biggestStep = std::max(biggestStep, glm::length(cam.transform().position() - before));
    }
    EXPECT_LT(biggestStep, 0.1f * gap) << "no jump on retarget";
    expectPlace({-26, 2.5f, 0}, "behind the new target's heading");
}

// A rolling ball with a camera pivot under it: the view keeps behind the
// pivot's quarter turn, whatever the ball's spin.
TEST_F(CameraTest, FollowTakesItsHeadingFromAnotherObjectsLocalYaw) {
    sk::SceneObject& ball = at("Ball", {0, 0, 0});
    sk::SceneObject& pivot = at("pivot", {0, 0, 0});
    pivot.setParent(&ball, false);
    pivot.transform().setLocalEulerAngles({0, 90, 0});  // looking along +X
    sk::SceneObject& cam = at("Camera", {0, 2.5f, -6});
    auto& follow = cam.add<sk::SmoothFollow>();
    follow.target = ball.ref();
    follow.headingFrom = pivot.ref();
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        // Spinning about a tilted axis, as a ball rolling across a bend.
        ball.transform().setRotation(sk::angleAxis(static_cast<float>(i) * 7.0f, glm::normalize(Vec3(1, 0.3f, 0.6f))));
        frame();
        if (i > 300) worst = std::max(worst, glm::length(cam.transform().position() - Vec3(-6, 2.5f, 0)));
    }
    EXPECT_LT(worst, 0.05f) << "behind the pivot's heading, steady while the ball spins";
}

TEST_F(CameraTest, ShakeComesOffExactlyAndComposesWithFollow) {
    // Two cameras following the same moving target; one also shakes.
    sk::SceneObject& target = at("Target", {0, 0, 0});
    auto camera = [&](const char* name) -> sk::SceneObject& {
        sk::SceneObject& c = at(name, {0, 3, -8});
        c.add<sk::SmoothFollow>().target = target.ref();
        return c;
    };
    sk::SceneObject& plain = camera("Plain");
    sk::SceneObject& shaken = camera("Shaken");
    auto& shake = shaken.add<sk::CameraShake>();  // after the follow, as the header asks
    shake.shakeOnEnable = false;
    shake.amplitude = 0.5f;
    shake.duration = 0.5f;
    auto move = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            target.transform().setPosition({0, 0, 0.1f * static_cast<float>(e().time().frameCount)});
            frame();
        }
    };
    move(10);
    shake.Shake();
    move(5);
    EXPECT_TRUE(shake.isShaking());
    EXPECT_GT(glm::length(shaken.transform().position() - plain.transform().position()), 0.01f) << "it shakes";
    move(30);
    EXPECT_FALSE(shake.isShaking());
    EXPECT_EQ(shaken.transform().position(), plain.transform().position()) << "back on the follow's path, bit for bit";
    EXPECT_EQ(shaken.transform().rotation(), plain.transform().rotation());

    // Switched on (it shakes on enable) and off again mid-way, on a still camera.
    sk::SceneObject& still = at("Still", {1, 2, 3});
    auto& onOff = still.add<sk::CameraShake>();
    onOff.setEnabled(false);
    onOff.duration = 0;  // until switched off
    frame();
    onOff.setEnabled(true);
    frame(20);
    EXPECT_NE(still.transform().position(), Vec3(1, 2, 3));
    onOff.setEnabled(false);
    EXPECT_EQ(still.transform().position(), Vec3(1, 2, 3));
    // A shake by name, to its end.
    onOff.setEnabled(true);
    onOff.duration = 0.3f;
    EXPECT_TRUE(onOff.call("Shake"));
    frame(10);
    EXPECT_NE(still.transform().position(), Vec3(1, 2, 3));
    frame(20);
    EXPECT_EQ(still.transform().position(), Vec3(1, 2, 3));
}
