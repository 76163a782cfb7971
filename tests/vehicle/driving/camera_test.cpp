// The driving camera's views, its chase smoothing, and the parking camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "driving_fixture.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/save_store.h"
#include "vehicle/driving/cam_smooth_follow.h"
#include "vehicle/driving/chase_follow.h"
#include "vehicle/driving/register.h"

using sk::Vec3;
using Mode = VehicleCameraController::Mode;

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const sk::Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
float yawOf(const sk::Transform& t) { return t.eulerAngles().y; }

// A camera chasing a plain target object that the test moves by hand.
class ChaseCamera : public ::testing::Test {
protected:
    sktest::TestWorld tw;
    sk::SceneObject* target = nullptr;
    VehicleCameraController* cam = nullptr;

    void SetUp() override {
        sk::registerEngineTypes();
        vehicle::registerDrivingTypes();
        target = &tw.engine().createObject("Target");
        target->transform().setPosition(Vec3(5, 1, 20));
        cam = &drivingtest::addDrivingCamera(tw.engine(), target);
    }
    sk::Transform& camPose() { return cam->transform(); }
    // Puts the camera behind the target on heading `yaw` and starts the chase over.
    void placeBehind(float yaw) {
        const Vec3 p = target->transform().position();
        camPose().setPosition(p - sk::quatFromEuler(Vec3(0, yaw, 0)) * Vec3(0, 0, 10) + Vec3(0, 5, 0));
        camPose().lookAt(p + Vec3(0, 2.5f, 0));
    }
    void frames(int n) { tw.engine().runFrames(n); }
};

TEST_F(ChaseCamera, ViewButtonAndKeyStepThroughTheViews) {
    sk::SceneObject& front = tw.engine().createObject("FrontView");
    front.transform().setPositionAndRotation(Vec3(5, 2, 26), sk::quatFromEuler(Vec3(0, 180, 0)));
    cam->targetfrontPOS = front.ref();
    target->transform().setRotation(sk::quatFromEuler(Vec3(0, 30, 0)));
    auto& button = drivingtest::bindClick(drivingtest::addControl(tw.engine(), "CameraButton", sk::Vec2(1200, 650)),
                                          sk::bindingTo(*cam, "CameraButtonClicked"));
    frames(1);
    ASSERT_EQ(cam->mode, Mode::SmoothFollow);

    const Mode order[] = {Mode::Fixed, Mode::Front, Mode::MouseOrbit, Mode::SmoothFollow};
    for (Mode m : order) {
        button.Press();
        frames(2);
        EXPECT_EQ(cam->mode, m);
        if (m == Mode::Fixed) {
            // No driver view set: the view sits at the target itself.
            EXPECT_NEAR(glm::distance(camPose().position(), target->transform().position()), 0, 1e-4);
            EXPECT_NEAR(std::fabs(glm::dot(camPose().rotation(), target->transform().rotation())), 1, 1e-5);
        }
        if (m == Mode::Front) {
            EXPECT_NEAR(glm::distance(camPose().position(), Vec3(5, 2, 26)), 0, 1e-4);
        }
    }

    // The key walks the stored values instead.
    sk::Input& in = tw.engine().input();
    auto key = [&] {
        in.pressKey(sk::key::kC);
        frames(1);
        in.releaseKey(sk::key::kC);
        frames(1);
    };
    key();
    EXPECT_EQ(cam->mode, Mode::MouseOrbit);
    key();
    EXPECT_EQ(cam->mode, Mode::SmoothFollow);
    cam->mode = Mode::Fixed;
    key();
    EXPECT_EQ(cam->mode, Mode::SmoothFollow);
    // From Front the key reaches a value that no view handles: the camera stays put.
    cam->mode = Mode::Front;
    frames(1);
    key();
    EXPECT_EQ(static_cast<int>(cam->mode), 4);
    const Vec3 still = camPose().position();
    target->transform().setPosition(Vec3(40, 1, 40));
    frames(10);
    EXPECT_EQ(camPose().position(), still);
    button.Press();
    frames(2);
    EXPECT_EQ(cam->mode, Mode::SmoothFollow) << "the button brings it back";
}

TEST_F(ChaseCamera, TurnsTheShortWayFrom350To10) {
    cam->smoothFollowSettings.followVelocity = false;
    target->transform().setRotation(sk::quatFromEuler(Vec3(0, 10, 0)));
    frames(1);
    placeBehind(350);
    ASSERT_NEAR(yawOf(camPose()), 350, 1e-3);
    frames(1);
    // A twentieth of the 20 degrees at 3 per second over 1/60 s.
    EXPECT_NEAR(yawOf(camPose()), 351, 1e-2);
    frames(180);
    EXPECT_NEAR(sk::deltaAngle(yawOf(camPose()), 10), 0, 0.1f);
    EXPECT_NEAR(horizontalDistance(camPose().position(), target->transform().position()), 10, 1e-3);
    EXPECT_NEAR(camPose().position().y, 1 + 5, 1e-2);
}

TEST_F(ChaseCamera, HeadingFollowsTravelOrTheTargetsOwnHeading) {
    struct Case {
        bool followVelocity;
        float speed;  // m/s along +x, moved by hand each frame
        float wantYaw;
    };
    // The target faces 0 degrees (+z) throughout and first turns to 90 on the spot.
    const Case cases[] = {
        {true, 0, 0},      // standing: keeps the heading it had
        {true, 0.5f, 0},   // creeping below 1 m/s: the same
        {true, 5, 90},     // travelling along +x: heads along the travel
        {false, 5, 270},   // not following travel: the target's own heading
        {false, 0, 270},
    };
    for (const Case& c : cases) {
        target->transform().setPositionAndRotation(Vec3(0, 1, 0), sk::identityQuat());
        cam->smoothFollowSettings.followVelocity = c.followVelocity;
        cam->ResetSmoothFollow();
        placeBehind(0);
        frames(1);
        target->transform().setRotation(sk::quatFromEuler(Vec3(0, 270, 0)));
        for (int i = 0; i < 300; ++i) {
            target->transform().translate(Vec3(c.speed / 60.0f, 0, 0), sk::Space::World);
            frames(1);
        }
        EXPECT_NEAR(sk::deltaAngle(yawOf(camPose()), c.wantYaw), 0, 1.0f)
            << c.followVelocity << " at " << c.speed;
    }
}

TEST_F(ChaseCamera, OrbitTurnsWithThePointerWithinItsLimits) {
    cam->mode = Mode::MouseOrbit;
    frames(1);
    sk::Input& in = tw.engine().input();
    in.setMouseDelta(sk::Vec2(6, -100));  // 30 degrees of yaw, far past the top pitch
    in.addScroll(10);                     // far closer than allowed
    frames(1);
    EXPECT_FLOAT_EQ(cam->orbitSettings.distance, 5);
    frames(240);
    const Vec3 angles = camPose().eulerAngles();
    EXPECT_NEAR(angles.x, 80, 0.1f);
    EXPECT_NEAR(cam->orbitDistance(), 5, 1e-3);
    EXPECT_NEAR(glm::distance(camPose().position(), target->transform().position()), 5, 1e-3);
    const Vec3 back = camPose().rotation() * Vec3(0, 0, -1);
    EXPECT_NEAR(glm::length(target->transform().position() + back * 5.0f - camPose().position()), 0, 1e-3);
}

TEST(ChaseTravel, AFrameWithoutTimeMeasuresNoTravel) {
    EXPECT_EQ(vehicle::travelVelocity(Vec3(0), Vec3(3, 0, 4), 0), Vec3(0));
    EXPECT_EQ(vehicle::travelVelocity(Vec3(0), Vec3(0), 0), Vec3(0));
    EXPECT_EQ(vehicle::travelVelocity(Vec3(0), Vec3(3e30f, 0, 0), 1e-20f), Vec3(0));
    EXPECT_EQ(vehicle::travelVelocity(Vec3(1, 5, 1), Vec3(2, 9, 3), 0.5f), Vec3(2, 0, 4)) << "on the ground plane";
}

TEST_F(ChaseCamera, PausedFrameWithAMovedBusLeavesNoNaN) {
    frames(30);
    tw.engine().setTimeScale(0);
    // A script moves the bus while the game is paused (a checkpoint reset).
    target->transform().setPosition(Vec3(45, 1, -30));
    frames(1);
    EXPECT_TRUE(finite(camPose().position()));
    EXPECT_TRUE(finite(camPose().rotation()));
    EXPECT_TRUE(finite(cam->smoothVelocity()));
    EXPECT_TRUE(std::isfinite(cam->smoothTargetAngle()));
    // It still sits behind the bus at the chase distance and looks at it.
    EXPECT_NEAR(horizontalDistance(camPose().position(), target->transform().position()), 10, 1e-3);
    frames(5);
    tw.engine().setTimeScale(1);
    frames(60);
    EXPECT_TRUE(finite(camPose().position()));
    EXPECT_TRUE(finite(camPose().rotation()));
    EXPECT_NEAR(horizontalDistance(camPose().position(), target->transform().position()), 10, 1e-3);
    const Vec3 toTarget = glm::normalize(target->transform().position() + Vec3(0, 2.5f, 0) - camPose().position());
    EXPECT_NEAR(glm::dot(camPose().forward(), toTarget), 1, 1e-4);
}

TEST(ChaseSession, ReversingSwingsTheViewToTheFront) {
    drivingtest::DrivingWorld w;
    w.settle();
    auto ahead = [&] { return glm::dot(w.camera->transform().position() - w.busPose().position(), w.busPose().forward()); };
    EXPECT_LT(ahead(), -5) << "behind the bus";
    w.hold(w.brake);  // held at a standstill: reverse
    w.seconds(10);
    ASSERT_LT(w.bus().speed(), -1);
    EXPECT_GT(ahead(), 5) << "following the travel, now in front of the bus";
}

// The parking scenes' camera: which pivot it follows.
TEST(ParkingCamera, FollowsThePivotOfTheChosenBus) {
    struct Case {
        int stored;  // -100: nothing stored
        int followed;  // bus number, 0: no target
    };
    for (const Case c : {Case{-100, 1}, Case{2, 2}, Case{4, 4}, Case{5, 5}, Case{0, 1}, Case{9, 1}}) {
        sktest::TestWorld tw;
        sk::Engine& e = tw.engine();
        if (c.stored != -100) e.store().setInt("SelectedBus", c.stored);
        sk::SceneObject& cars = e.createObject("Cars");
        for (int i = 1; i <= 5; ++i) {
            sk::SceneObject& bus = e.createObject("Bus" + std::to_string(i), &cars);
            bus.transform().setPosition(Vec3(10.0f * static_cast<float>(i), 0, 0));
            e.createObject("ParkingPivot", &bus).transform().setLocalPosition(Vec3(0, 1, 2));
        }
        sk::SceneObject& camObj = e.createObject("ParkingCamera");
        auto& follow = camObj.add<CamSmoothFollow>();
        tw.frames(2);
        if (c.followed == 0) {
            EXPECT_EQ(follow.target.get(), nullptr) << c.stored;
            EXPECT_EQ(camObj.transform().position(), Vec3(0)) << c.stored;
            continue;
        }
        sk::SceneObject* pivot = cars.child(c.followed - 1).findChild("ParkingPivot");
        EXPECT_EQ(follow.target.get(), pivot) << c.stored;
        EXPECT_FALSE(follow.reset);
        EXPECT_NEAR(horizontalDistance(camObj.transform().position(), pivot->transform().position()), 10, 1e-3);
        // Looks at the pivot (it has no body) raised by height x ratio.
        const Vec3 look = pivot->transform().position() + Vec3(0, 2.5f, 0);
        EXPECT_NEAR(glm::dot(camObj.transform().forward(), glm::normalize(look - camObj.transform().position())), 1,
                    1e-4);
    }
}

TEST(ParkingCamera, PausedFrameWithAMovedPivotLeavesNoNaN) {
    sktest::TestWorld tw;
    sk::Engine& e = tw.engine();
    sk::SceneObject& cars = e.createObject("Cars");
    sk::SceneObject& pivot = e.createObject("ParkingPivot", &e.createObject("Bus1", &cars));
    sk::SceneObject& camObj = e.createObject("ParkingCamera");
    auto& follow = camObj.add<CamSmoothFollow>();
    tw.frames(10);
    e.setTimeScale(0);
    pivot.transform().setPosition(Vec3(-20, 3, 60));
    tw.frames(2);
    EXPECT_TRUE(finite(camObj.transform().position()));
    EXPECT_TRUE(finite(camObj.transform().rotation()));
    EXPECT_TRUE(finite(follow.currentVelocity));
    EXPECT_TRUE(std::isfinite(follow.wantedRotationAngle));
    EXPECT_NEAR(horizontalDistance(camObj.transform().position(), pivot.transform().position()), 10, 1e-3);
}

}  // namespace
