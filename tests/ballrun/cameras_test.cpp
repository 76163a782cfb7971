// The ball cameras: the main camera put at the ball's anchor once, and the
// free-flying debug camera (kept out of played tracks: it reads the ball's
// axes) in a test scene of its own.
#include <gtest/gtest.h>

#include <cmath>

#include "ballrun/ball_cameras.h"
#include "engine/input.h"
#include "engine/scene_file.h"
#include "game_types.h"
#include "test_world.h"

using sk::Vec3;

namespace {

struct DebugCamera : ::testing::Test {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    void SetUp() override {
        skapp::registerGameTypes();
        ASSERT_TRUE(sk::loadSceneFile(e, SK_BALLRUN_SCENES "/debug_camera.json", e.config().contentDir))
            << world.logText();
    }
    sk::Transform& cam() { return e.find("Main Camera")->transform(); }
};

TEST_F(DebugCamera, TheMainCameraStartsAtTheBallsAnchorAndStaysPut) {
    e.runFrames(1);
    EXPECT_TRUE(world.logged("hh"));
    EXPECT_TRUE(world.logged("Ball (3.00, 3.00, 1.50)")) << world.logText();
    EXPECT_LT(sk::magnitude(cam().position() - Vec3(3, 3, 1.5f)), 1e-4f);
    e.find("Ball")->transform().setPosition(Vec3(10, 0, 0));
    e.runFrames(5);
    EXPECT_LT(sk::magnitude(cam().position() - Vec3(3, 3, 1.5f)), 1e-4f) << "placed once";
}

TEST_F(DebugCamera, WithoutAnAnchorTheSetUpStopsAfterItsFirstLine) {
    sk::SceneObject& bare = e.createObject("Bare");
    e.find("Placer")->get<CamTransformScript>()->Ball = bare.ref();
    e.runFrames(1);
    EXPECT_TRUE(world.logged("hh"));
    EXPECT_FALSE(world.logged("Ball ("));
    EXPECT_LT(sk::magnitude(cam().position() - Vec3(0, 2, -5)), 1e-4f);
}

TEST_F(DebugCamera, ThePointerTurnsItAndTheMovementAxesFlyIt) {
    e.runFrames(1);
    const Vec3 start = cam().position();
    // All axes at rest: the pose stays, the rotation is written from X and Y.
    cam().setLocalRotation(sk::angleAxis(45, Vec3(0, 1, 0)));
    e.runFrames(10);
    EXPECT_LT(sk::magnitude(cam().position() - start), 1e-5f);
    EXPECT_NEAR(std::fabs(cam().localRotation().w), 1.0f, 1e-5f) << "rewritten from X = Y = 0";
    // "Mouse X" at 1 for 60 frames: 180 degrees.
    e.input().setAxis("Mouse X", 1);
    e.runFrames(60);
    e.input().clearAxis("Mouse X");
    e.runFrames(1);
    EXPECT_NEAR(cam().forward().z, -1.0f, 1e-4f);
    // Forward at full axis for one second: 20 m along its forward (now -z).
    e.input().pressKey(sk::key::kW);
    e.runSeconds(1);
    e.input().releaseKey(sk::key::kW);
    EXPECT_NEAR(cam().position().z, start.z - 20, 0.4f);
    EXPECT_NEAR(cam().position().x, start.x, 1e-3f);
}

}  // namespace
