// Checkpoints and the respawn, the hazards and the finish on the fixture
// track, and a run from the start to the win pressed on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "ballrun/hazards.h"
#include "ballrun/respawn.h"
#include "ballrun/stunt_final_position.h"
#include "ballrun_fixture.h"
#include "engine/anim/animator.h"
#include "engine/save_store.h"
#include "engine/ui/button.h"
#include "engine/ui/widgets.h"
#include "engine/visual/camera_behaviours.h"
#include "vehicle/dynamics/vehicle_controller.h"

using balltest::TrackWorld;
using sk::Vec3;

namespace {

sk::SmoothFollow& follow(TrackWorld& w) { return *w.get("Main Camera").get<sk::SmoothFollow>(); }

// Heights 0.01 m either side of the limit pin it: -9.99 must leave the ball alone, -10.01 must
// send it back. Each case builds its own TrackWorld and lets Start set the checkpoint again,
// because RsetScript::chkPointP is static and outlives a world.
TEST(Respawn, BelowMinusTenTheBallGoesBackToTheLastCheckpoint) {
    struct Case {
        float height;
        bool respawns;
    };
    for (const Case c : {Case{-9.99f, false}, Case{-10.01f, true}}) {
        TrackWorld w;
        w.start();
        w.pressOk();
        w.frames(3);  // the Start checkpoint has the ball
        EXPECT_LT(sk::magnitude(RsetScript::chkPointP - Vec3(0, 0, 0)), 1e-4f);
        // Held in the air where it is tested, as a fall would pass it.
        w.body().setKinematic(true);
        // The body is already kinematic when the ball is moved, so gravity cannot shift the height
        // during the frame; the -9.99 case compares it to within 1e-4.
        w.ball().transform().setPosition(Vec3(-30, c.height, 0));
        w.frames(1);
        w.body().setKinematic(false);
        const Vec3 p = w.ball().transform().position();
        if (!c.respawns) {
            EXPECT_NEAR(p.y, c.height, 1e-4f);
            EXPECT_TRUE(follow(w).enabled());
            continue;
        }
        // The frame above may already have respawned the ball, and the body was released after it,
        // so the fall is staged a second time. Now exactly one frame runs, and the position, the
        // frozen body and the disabled camera follow are read before the delay can end.
        w.ball().transform().setPosition(Vec3(-30, c.height, 0));
        w.body().setKinematic(true);
        w.e.frame(1.0f / 60);  // the every-frame check moves it within the frame
        EXPECT_LT(sk::magnitude(w.ball().transform().position() - RsetScript::chkPointP), 1e-4f);
        EXPECT_TRUE(w.body().isKinematic());
        EXPECT_FALSE(follow(w).enabled());
        w.seconds(0.12f);
        EXPECT_FALSE(w.body().isKinematic()) << "moving again 0.1 s later";
        EXPECT_TRUE(follow(w).enabled());
    }
}

TEST(Respawn, CheckpointsAThenBAndAFallReturnsToB) {
    TrackWorld w;
    w.start();
    w.pressOk();
    w.frames(2);
    EXPECT_FALSE(w.get("Levels/Track1/Start").child(0).activeSelf()) << "Start hides its marker";
    EXPECT_EQ(w.played("checkpointsound"), 0) << "silently";
    EXPECT_FALSE(w.get("CheckPointPopUpText").get<sk::Animator>()->getBool("isCoin"));
    for (const char* name : {"CheckpointA", "CheckpointB"}) {
        sk::SceneObject& cp = w.get(std::string("Levels/Track1/") + name);
        w.place(cp.transform().position() + Vec3(0, 0.5f, 0));
        w.frames(3);
        EXPECT_LT(sk::magnitude(RsetScript::chkPointP - cp.transform().position()), 1e-4f) << name;
        EXPECT_FALSE(cp.child(0).activeSelf()) << name;
    }
    // Start, A and B have all been entered by now and Start is silent, which leaves two sounds. A
    // checkpoint that fired again during the same visit would raise the count.
    EXPECT_EQ(w.played("checkpointsound"), 2) << "one sound per checkpoint, not per collider";
    EXPECT_TRUE(w.get("CheckPointPopUpText").get<sk::Animator>()->getBool("isCoin"));
    w.seconds(2.1f);
    EXPECT_FALSE(w.get("CheckPointPopUpText").get<sk::Animator>()->getBool("isCoin"));
    w.place(Vec3(-30, 2, 30));  // off the side: it falls
    // The ball was dropped at x = -30, so x reaching -1 means a respawn has moved it. The loop
    // gives up after 240 frames, 4 s.
    for (int i = 0; i < 60 * 4 && w.ball().transform().position().x < -1; ++i) w.e.frame(1.0f / 60);
    EXPECT_NEAR(w.ball().transform().position().z, 30, 1e-3f) << "back at B";
}

TEST(Respawn, AFallBeforeAnyCheckpointLandsUnrotatedAtTheOrigin) {
    // The checkpoint is static, so a test that ran earlier in the same process can leave its last
    // checkpoint here, and the case of no checkpoint at all could then not be set up.
    if (RsetScript::chkPointP != Vec3(0)) GTEST_SKIP() << "needs a process of its own (as CTest runs it)";
    TrackWorld w;
    w.start(20);  // no track of the table: no ground, no checkpoint
    // The ball starts tilted so that an unrotated ball at the end can only come from the respawn,
    // not from its starting pose.
    w.ball().transform().setRotation(sk::quatFromEuler(Vec3(30, 40, 50)));
    for (int i = 0; i < 60 * 3 && !w.body().isKinematic(); ++i) w.e.frame(1.0f / 60);
    ASSERT_TRUE(w.body().isKinematic()) << "it fell";
    const sk::Quat q = w.ball().transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. An all-zero
    // quaternion has w = 0 and fails here.
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f) << "the identity, not all zeros";
    EXPECT_LT(sk::magnitude(w.ball().transform().position()), 1e-4f);
}

TEST(Finish, PullsTheBallOnWithoutGravityAndWinsThreeSecondsAfterTheEntry) {
    struct Case {
        float smooth;
        bool oneFrame;
    };
    // With smooth at 2 the same product is only 2/60, about 0.033, so a single frame must still
    // leave a visible gap to the goal.
    for (const Case c : {Case{2, false}, Case{60, true}}) {  // 60 × 1/60 s = 1: a jump
        TrackWorld w;
        w.start();
        w.pressOk();
        auto& finish = *w.e.findOfType<StuntFinalPosition>();
        finish.smooth = c.smooth;
        const Vec3 goal = finish.target->transform().position();
        w.place(Vec3(0, 0.5f, 55.2f));  // just inside the gate
        int frames = 0;
        while (w.body().useGravity() && frames < 10) w.e.frame(1.0f / 60), ++frames;
        ASSERT_FALSE(w.body().useGravity());
        // Gravity going off is the sign of the entry, and the times below count from the frame
        // where it was seen. The ten-frame limit keeps a missed trigger from hanging the test.
        const double entered = w.e.time().time;
        w.e.frame(1.0f / 60);
        const float gap = sk::magnitude(w.ball().transform().position() - goal);
        if (c.oneFrame) EXPECT_LT(gap, 1e-4f);
        else EXPECT_GT(gap, 0.05f);
        // One frame plus 2.8 s is about 2.82 s after the entry, still short of three, so the ball
        // must have arrived while the level is not yet won. The wait to 3.05 s then brackets the
        // win from the other side.
        w.seconds(2.8f);
        EXPECT_LE(sk::magnitude(w.ball().transform().position() - goal), 0.05f + 0.02f);
        EXPECT_FALSE(StuntFinalPosition::isOver);
        while (w.e.time().time - entered < 3.05) w.e.frame(1.0f / 60);
        EXPECT_TRUE(StuntFinalPosition::isOver);
        EXPECT_TRUE(w.get("LevelEnd").get<sk::TextLabel>()->enabled()) << "the advert break";
        EXPECT_FALSE(w.get("Canvas/Controls").activeSelf());
        while (w.e.time().time - entered < 7.1) w.e.frame(1.0f / 60);
        // The panel is looked for 7.1 s after the entry, about four seconds after the win, because
        // the advert break comes between them.
        EXPECT_TRUE(w.get("Canvas/LevelComplete").activeSelf());
        EXPECT_EQ(w.world.loggedCount("completion refused"), 0u) << "won once";
    }
}

TEST(Hazards, TheHammerShakesTheCameraForTwoSecondsAndFailsTheLevelAtFour) {
    TrackWorld w;
    w.start();
    w.pressOk();
    auto& shake = *w.get("Main Camera").get<sk::CameraShake>();
    w.place(Vec3(14, 0.5f, 70));
    int frames = 0;
    while (!shake.enabled() && frames < 10) w.e.frame(1.0f / 60), ++frames;
    // The first frame with the shake enabled stands for the moment of the hit. Checks at 1.9 and
    // 2.1 s bracket the two-second shake, and those at 2.1 and 4.1 s show the dialog waiting for
    // its own, longer delay.
    const double hit = w.e.time().time;
    EXPECT_TRUE(shake.isShaking());
    EXPECT_FALSE(w.get("Canvas/Controls").activeSelf());
    EXPECT_TRUE(w.get("LevelFailed").get<sk::TextLabel>()->enabled());
    while (w.e.time().time - hit < 1.9) w.e.frame(1.0f / 60);
    EXPECT_TRUE(shake.isShaking());
    while (w.e.time().time - hit < 2.1) w.e.frame(1.0f / 60);
    EXPECT_FALSE(shake.enabled());
    EXPECT_FALSE(w.get("Canvas/FailDialog").activeSelf());
    while (w.e.time().time - hit < 4.1) w.e.frame(1.0f / 60);
    EXPECT_TRUE(w.get("Canvas/FailDialog").activeSelf());
    EXPECT_EQ(w.world.loggedCount("failure refused"), 0u) << "one entry, one failure";
}

TEST(Hazards, TheFailZoneFailsTheLevelOnlyForTheBall) {
    TrackWorld w;
    w.start();
    w.pressOk();
    // The box goes to the very spot where the ball is placed afterwards, with a collider and a
    // body of its own, so the only thing that differs between the two halves is which object
    // enters the zone.
    sk::SceneObject& box = w.e.createObject("Box");
    box.transform().setPosition(Vec3(20, 0.5f, 70));
    box.add<sk::BoxCollider>().setSize(Vec3(0.5f));
    box.add<sk::RigidBody>();
    w.seconds(0.5f);
    EXPECT_FALSE(w.get("LevelFailed").get<sk::TextLabel>()->enabled()) << "not the ball";
    w.place(Vec3(20, 0.5f, 70));
    w.seconds(4.2f);
    EXPECT_TRUE(w.get("Canvas/FailDialog").activeSelf());
}

TEST(Hazards, TheDeadlyObstacleRemovesTheBallAtOnceAndTheClockEndsTheLevelOnce) {
    TrackWorld w;
    w.start();
    w.pressOk();
    w.place(Vec3(26, 0.5f, 67));
    w.body().setVelocity(Vec3(0, 0, 4));
    // The ball is looked up anew every frame because the obstacle destroys it; once the loop ends,
    // w.ball() and w.body() have nothing to refer to. At 4 m/s the 120 frames allow up to 8 m of
    // travel.
    for (int i = 0; i < 120 && w.e.find("Ball"); ++i) w.e.frame(1.0f / 60);
    EXPECT_EQ(w.e.find("Ball"), nullptr) << "destroyed";
    EXPECT_TRUE(w.get("Canvas/DeadDialog").activeSelf());
    EXPECT_FALSE(w.get("LevelFailed").get<sk::TextLabel>()->enabled()) << "no advert break";
    EXPECT_TRUE(w.get("Canvas/Controls").activeSelf()) << "no hiding of buttons";
    EXPECT_EQ(w.played("LevelFailsound"), 0);
    // Cutting the clock to 0.2 s lets it run out well within the next two seconds. The dead ball
    // and the expired clock could each end the level, and a second ending would be logged as
    // refused.
    w.level().currentTime = 0.2f;
    w.seconds(2);
    EXPECT_TRUE(GameplayScript::isGameComplete);
    EXPECT_EQ(w.world.loggedCount("failure refused"), 0u);
}

// The whole fixture track pressed on screen: Start, two coins, A, B, the
// finish; then Next, and a bus level that still steers after the win.
TEST(Run, FromTheStartToTheWinThenABusLevelStillSteers) {
    TrackWorld w;
    w.start(0);
    EXPECT_EQ(w.level().leveltext->text, "Level 1");
    w.pressOk();
    w.frames(2);
    w.hold("Canvas/Controls/Forward");
    for (int i = 0; i < 60 * 30 && !w.get("Canvas/LevelComplete").activeSelf(); ++i) {
        if (!w.e.find("Canvas/Controls/Forward") && i % 60 == 0) w.release("Canvas/Controls/Forward");
        w.e.frame(1.0f / 60);
    }
    ASSERT_TRUE(w.get("Canvas/LevelComplete").activeSelf()) << w.world.logText();
    EXPECT_EQ(w.get("Canvas/LevelComplete/Reward").get<sk::TextLabel>()->text, "1000");
    // The stored level is a zero-based index, so winning level 0 leaves 1 there, while the star
    // key counts from one and names the same track level1stars.
    EXPECT_EQ(w.e.store().getInt("CurrentLevel", -1), 1);
    EXPECT_EQ(w.e.store().getInt("level1stars", 0), 3) << "a quick run";
    EXPECT_TRUE(StuntFinalPosition::isOver);
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
    if (w.ads.isShowing()) w.ads.skipCurrent();  // the advert break's interstitial, closed
    w.frames(1);
    w.get("Canvas/LevelComplete/Next").get<sk::Button>()->Press();
    w.frames(2);
    EXPECT_EQ(w.e.scenes().activeName(), "Level1");

    // A bus level after the win: its right button steers right, no left lock.
    w.e.store().setInt("CurrentLevel", 20);
    // The level index is stored before the switch because the scene picks its level from the store
    // as it starts.
    ASSERT_TRUE(w.e.scenes().switchTo(w.e.scenes().indexOf("Proving Ground"))) << w.world.logText();
    w.frames(2);
    // isOver is static and was true after the win, so it stays true across the scene change unless
    // the new level resets it.
    EXPECT_FALSE(StuntFinalPosition::isOver);
    w.tap("Canvas/ObjectiveDialog/OkButton");
    w.frames(30);
    sk::SceneObject* right = w.e.find("RightButton");
    ASSERT_NE(right, nullptr);
    w.hold("RightButton");
    w.seconds(1);
    auto* bus = w.e.findOfType<VehicleController>();
    ASSERT_NE(bus, nullptr);
    EXPECT_GT(bus->steerInput, 0.1f);
    EXPECT_FLOAT_EQ(bus->handbrakeInput, 0);
}

}  // namespace
