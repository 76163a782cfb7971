// The checkpoint chain against the time-trial clock, and the two follow cameras.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/registry.h"
#include "engine/visual/text_mesh.h"
#include "level_fixture.h"
#include "missions/checkpoint_script.h"
#include "missions/follow_cameras.h"
#include "missions/register.h"
#include "play/objective_and_clock.h"

// A stand-in for the ball-run's rewind recorder, reached only by its name.
class TimeLord : public sk::Behaviour {
    SK_TYPE(TimeLord, sk::Behaviour)
public:
    int clears = 0;
    // The method is published under the string "Clear", so a caller that knows nothing of this C++
    // type can still find it; `clears` goes up only if that string matches.
    static void describe(sk::TypeBuilder<TimeLord>& t) { t.op("Clear", &TimeLord::Clear); }
    void Clear() { ++clears; }
};

namespace {

using namespace sk;

// Plain pointers to objects that belong to the engine's scene, filled while the scene "Run" is
// built. `recorder` stays null in a world made without one.
struct Chain {
    SceneObject* container = nullptr;
    std::vector<SceneObject*> checkpoints;
    RigidBody* car = nullptr;
    RigidBody* stranger = nullptr;  // a body without a "sitcar" collider
    TimeLord* recorder = nullptr;
};

// Three checkpoints 40 m apart along +z, the first shown; a car with a
// "sitcar" collider and a clock of 100 s.
struct ChainWorld : playtest::LevelWorld {
    Chain c;
    bool withRecorder;
    // The types are registered before the scene that uses them is built. The scene callback
    // captures `this` and writes into `c`, so the world has to stay at its address. On return the
    // chain exists and one frame has run, which the clock sums in the tests take into account.
    explicit ChainWorld(bool recorder = true) : withRecorder(recorder) {
        missions::registerMissionsTypes();
        sk::registerType<TimeLord>();
        e.scenes().addCodeScene("Run", [this](Engine& en) {
            level = playtest::buildLevel(en);
            SceneObject& clock = en.createObject("TimeTrialClock");
            clock.add<TextMesh>();
            clock.add<TimeTrialScript>().leveltime = 100;
            c.container = &en.createObject("checkpoints");
            for (int i = 0; i < 3; ++i) {
                SceneObject& cp = en.createObject("Checkpoint" + std::to_string(i + 1), c.container);
                cp.transform().setPosition(Vec3(200, 1, 40.0f * static_cast<float>(i + 1)));
                SceneObject& gate = en.createObject("Gate", &cp);
                gate.transform().setPosition(cp.transform().position());
                auto& box = gate.add<BoxCollider>();
                // A gate 8 m wide centred on x = 200 spans 196 to 204, so both bodies, at x = 200
                // and x = 202, drive through it.
                box.setSize(Vec3(8, 4, 1));
                box.setTrigger(true);
                gate.add<CheckPointScript>();
                cp.setActive(i == 0);
                c.checkpoints.push_back(&cp);
            }
            // Builds a body whose collider sits on a tagged child 2 m ahead, so the tag that a
            // gate meets is the child's and not the body's. With a 1 m box the leading face starts
            // at z = 2.5.
            auto body = [&](const char* name, float x, const char* colliderTag) {
                SceneObject& o = en.createObject(name);
                o.transform().setPosition(Vec3(x, 1, 0));
                auto& b = o.add<RigidBody>();
                b.setUseGravity(false);
                SceneObject& part = en.createObject("Front", &o);
                part.setTag(colliderTag);
                part.transform().setPosition(Vec3(x, 1, 2));
                part.add<BoxCollider>().setSize(Vec3(1, 1, 1));
                return &b;
            };
            c.car = body("Car", 200, "sitcar");
            // The 1 m boxes cover x = 199.5 to 200.5 and 201.5 to 202.5, so the two bodies can
            // pass side by side without touching.
            c.stranger = body("Stranger", 202, "Player");
            if (withRecorder) c.recorder = &en.createObject("Rewind").add<TimeLord>();
        });
        e.scenes().switchTo(e.scenes().indexOf("Run"));
        e.frame(1.0f / 60);
    }
};

// At 20 m/s the leading face goes from z = 2.5 to the first gate's near face at 39.5 in 1.85 s,
// then needs 2 s for each further gate, about 5.85 s in all. The limit of 600 frames is shared by
// the three gates, because `frames` is not reset between them.
TEST(CheckpointChain, ThreeCheckpointsAddFortyFiveSecondsRevealEachNextAndEmptyTheContainer) {
    ChainWorld w;
    EXPECT_EQ(CheckPointScript::checkpointcount, 0);
    EXPECT_TRUE(w.world.logged("checkpoints")) << "the container is logged as found";
    w.c.car->setVelocity(Vec3(0, 0, 20));
    // Starts at 1 for the frame the constructor ran; `startClock` has that same frame taken off.
    int frames = 1;
    const float startClock = 100 - 1.0f / 60;
    for (size_t passed = 0; passed < 3; ++passed) {
        SceneObject* cp = w.c.checkpoints[passed];
        while (cp->activeSelf() && frames < 60 * 10) w.e.frame(1.0f / 60), ++frames;
        ASSERT_FALSE(cp->activeSelf()) << "checkpoint " << passed + 1 << " passed";
        EXPECT_EQ(cp->parent(), nullptr) << "and taken out of the container";
        EXPECT_EQ(CheckPointScript::checkpointcount, 0);
        if (passed + 1 < 3) {
            EXPECT_TRUE(w.c.checkpoints[passed + 1]->activeSelf()) << "the next one shows";
        }
        EXPECT_EQ(w.c.recorder->clears, static_cast<int>(passed) + 1) << "the rewind cannot go back past it";
    }
    EXPECT_EQ(w.c.container->childCount(), 0u);
    const float elapsed = static_cast<float>(frames - 1) / 60;
    // With `frames` at 361, for example, 6 s have passed since the start and the clock should read
    // 99.98 - 6 + 45 = 138.98.
    EXPECT_NEAR(TimeTrialScript::currenttime, startClock - elapsed + 45, 0.01f);
    // Driving back through the passed checkpoints does nothing: they are inactive.
    w.c.car->setVelocity(Vec3(0, 0, -20));
    const float before = TimeTrialScript::currenttime;
    // Three seconds at 20 m/s take the car 60 m back from about z = 117, through the gate at 80
    // and short of the one at 40.
    w.e.runSeconds(3);
    EXPECT_NEAR(TimeTrialScript::currenttime, before - 3, 0.02f);
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

TEST(CheckpointChain, OnlyASitcarColliderPassesAndNoRecorderIsNeeded) {
    ChainWorld w(false);
    w.c.stranger->setVelocity(Vec3(0, 0, 20));
    w.e.runSeconds(3);
    EXPECT_TRUE(w.c.checkpoints[0]->activeSelf()) << "a collider not tagged sitcar passes without effect";
    EXPECT_EQ(w.c.container->childCount(), 3u);
    w.c.car->setVelocity(Vec3(0, 0, 20));
    // The leading face moves 50 m, from 2.5 to 52.5: past the gate at 40 but short of the one at
    // 80, so the second checkpoint must still be showing.
    w.e.runSeconds(2.5f);
    EXPECT_FALSE(w.c.checkpoints[0]->activeSelf());
    EXPECT_TRUE(w.c.checkpoints[1]->activeSelf());
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

// The follow cameras on a code scene of their own.
struct CameraWorld {
    sktest::TestWorld world;
    Engine& e = world.engine();
    SceneObject* followed = nullptr;
    SceneObject* camera = nullptr;
    // No frame is run here, so a test can place the objects and add its camera script before the
    // first frame. `followed` and `camera` are set by the time switchTo returns.
    CameraWorld() {
        missions::registerMissionsTypes();
        e.scenes().addCodeScene("Cams", [this](Engine& en) {
            followed = &en.createObject("Bus");
            camera = &en.createObject("Camera");
        });
        e.scenes().switchTo(0);
    }
};

TEST(FollowCameras, CameracontrollerKeepsItsStartOffsetAndNeverOrbits) {
    CameraWorld w;
    w.camera->transform().setPosition(Vec3(0, 5, -10));
    auto& cc = w.camera->add<Cameracontroller>();
    cc.player = w.followed->ref();
    const Quat rot = w.camera->transform().rotation();
    w.e.frame(1.0f / 60);
    EXPECT_NEAR(cc.offset.z, -10, 1e-5f);
    // The bus moves and also turns. A fixed offset of (0, 5, -10) puts the camera at (30, 5, 30);
    // an offset turned with the bus would leave z at 40 and shift x by 10 instead.
    w.followed->transform().setPositionAndRotation(Vec3(30, 0, 40), quatFromEuler(Vec3(0, 90, 0)));
    w.e.frame(1.0f / 60);
    const Vec3 p = w.camera->transform().position();
    EXPECT_NEAR(p.x, 30, 1e-4f);
    EXPECT_NEAR(p.y, 5, 1e-4f);
    EXPECT_NEAR(p.z, 30, 1e-4f);
    EXPECT_NEAR(glm::dot(w.camera->transform().rotation(), rot), 1, 1e-6f) << "the rotation is never changed";
}

TEST(FollowCameras, SmoothcameraClosesATenthOfTheAngleEachFrameAtSixtyFramesAndSnapsWithoutSmoothing) {
    CameraWorld w;
    w.followed->transform().setPosition(Vec3(10, 0, 0));  // 90 degrees to the right of the camera's forward
    auto& sc = w.camera->add<smoothcamera>();
    sc.target = w.followed->ref();
    w.e.frame(1.0f / 60);  // the first frame
    float angle = angleBetween(w.camera->transform().forward(), Vec3(1, 0, 0));
    for (int i = 0; i < 5; ++i) {
        w.e.frame(1.0f / 60);
        const float now = angleBetween(w.camera->transform().forward(), Vec3(1, 0, 0));
        // Each frame is compared with the one before, not with the start, so errors do not add up:
        // an angle of 80 should become 72, then 64.8.
        EXPECT_NEAR(now, angle * 0.9f, 0.05f) << "frame " << i;
        angle = now;
    }
    sc.smooth = false;
    w.e.frame(1.0f / 60);
    EXPECT_NEAR(angleBetween(-w.camera->transform().forward(), Vec3(1, 0, 0)), 0, 0.05f) << "its back faces the target";
    sc.target = ObjectRef();
    const Quat held = w.camera->transform().rotation();
    // The old target is moved after the reference is cleared, so a camera still tracking it would
    // turn and fail the check below.
    w.followed->transform().setPosition(Vec3(0, 0, 10));
    w.e.frame(1.0f / 60);
    EXPECT_NEAR(glm::dot(w.camera->transform().rotation(), held), 1, 1e-6f) << "no target: nothing happens";
}

}  // namespace
