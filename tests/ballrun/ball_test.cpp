// The ball controller on the fixture track, driven through its on-screen
// controls: the camera quadrants, the teleport, the ball change, coins, the
// laser switch and the smaller pieces.
#include <gtest/gtest.h>

#include <cmath>

#include "ballrun/coin_script.h"
#include "ballrun_fixture.h"
#include "engine/anim/animator.h"
#include "engine/input.h"
#include "engine/registry.h"
#include "engine/visual/camera.h"
#include "engine/visual/camera_behaviours.h"
#include "engine/visual/mesh_renderer.h"

using balltest::TrackWorld;
using sk::Vec3;

namespace {

// The fields are named for the track's axes, not for the buttons: which button feeds x and which
// feeds z depends on the camera quadrant.
struct Push {
    float x, z;
};

// The input applied in the last physics step, as (moveHorizontal, moveVertical).
Push applied() { return {playercontroller::moveHorizontal, playercontroller::moveVertical}; }

TEST(BallControls, ThePushTurnsWithThePivotsQuadrant) {
    // For each quadrant (pivot yaw 0, 90, 180, 270: that many presses of the
    // left camera button), forward and right pressed alone: the force's world
    // (x, z) is (steer, race), (race, -steer), (-steer, -race), (-race, steer).
    const Push forward[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    // Quadrant 1 as an example: forward alone means race 1 and steer 0, so (race, -steer) gives
    // (1, 0). Right alone means race 0 and steer 1, which gives (0, -1).
    const Push right[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    // Each quadrant gets a new world, so the pivot starts at yaw 0 and exactly q presses lead to
    // 90 * q degrees.
    for (int q = 0; q < 4; ++q) {
        TrackWorld w;
        w.start();
        w.pressOk();
        w.frames(2);
        for (int i = 0; i < q; ++i) {
            // A click is handled in the frame after the tap, so each turn gets a frame of its own
            // before the next press.
            w.tap("Canvas/Controls/CamLeft");
            w.frames(1);
        }
        EXPECT_NEAR(w.controller().pivotYaw(), 90.0f * q, 1e-3f);
        w.hold("Canvas/Controls/Forward");
        // The frames let a physics step pick up the held button; applied() would otherwise still
        // show the input from before the press.
        w.frames(3);
        EXPECT_NEAR(applied().x, forward[q].x, 1e-6f) << "quadrant " << q;
        EXPECT_NEAR(applied().z, forward[q].z, 1e-6f) << "quadrant " << q;
        w.release("Canvas/Controls/Forward");
        // Forward is let go first, so only the steering part is left and the other axis must read
        // 0.
        w.hold("Canvas/Controls/RightButton");
        w.frames(3);
        EXPECT_NEAR(applied().x, right[q].x, 1e-6f) << "quadrant " << q;
        EXPECT_NEAR(applied().z, right[q].z, 1e-6f) << "quadrant " << q;
        w.release("Canvas/Controls/RightButton");
    }
}

TEST(BallControls, ACameraTurnWhileForwardIsHeldKeepsThePressesSignAndSwapsAxes) {
    TrackWorld w;
    w.start();
    w.pressOk();
    w.tap("Canvas/Controls/CamLeft");  // yaw 90
    w.frames(1);
    w.hold("Canvas/Controls/Forward");  // pressed at 90: +race
    w.frames(3);
    EXPECT_NEAR(applied().x, 1, 1e-6f);
    // The yaw matters twice: the sign is fixed when the button goes down, the axis follows the
    // current yaw. Forward pressed afresh at 180 gives z = -1 in the test above; held over from 90
    // it gives z = +1.
    w.tap("Canvas/Controls/CamLeft");  // yaw 180 with forward still held
    w.frames(3);
    EXPECT_NEAR(applied().x, 0, 1e-6f);
    EXPECT_NEAR(applied().z, 1, 1e-6f) << "the sign of the press stays, the axes swap back";
    // The checks so far read only the input values. A second of rolling shows that the force
    // really reaches the body.
    w.seconds(1);
    EXPECT_GT(w.body().velocity().z, 1.0f) << "and the ball rolls that way";
}

TEST(BallControls, TheKeyboardDrivesBeforeAndAfterATouch) {
    TrackWorld w;
    w.start();
    w.pressOk();
    w.e.input().pressKey(sk::key::kUp);
    w.frames(3);
    EXPECT_NEAR(applied().z, 1, 1e-6f) << "before any touch";
    w.e.input().releaseKey(sk::key::kUp);
    // A short tap comes first, so that the hold below is not the first touch the controls see.
    w.tap("Canvas/Controls/Back");
    w.frames(2);
    w.hold("Canvas/Controls/Back");
    w.frames(3);
    EXPECT_NEAR(applied().z, -1, 1e-6f) << "an on-screen control replaces the axes while held";
    // This key stays down to the end of the test, so the x of 1 after Back is released needs no
    // new key press.
    w.e.input().pressKey(sk::key::kRight);
    w.frames(3);
    EXPECT_NEAR(applied().x, 0, 1e-6f) << "...also against a key";
    w.release("Canvas/Controls/Back");
    w.frames(3);
    EXPECT_NEAR(applied().x, 1, 1e-6f) << "released, the keyboard drives again";
    EXPECT_TRUE(w.controller().isup);
}

TEST(BallPieces, ATeleportFreezesTheBallForHalfASecondAtTheLevelsDestination) {
    TrackWorld w;
    w.start(0);  // the first track: countteleport 0
    w.pressOk();
    w.place(Vec3(14, 0.5f, 10));  // on the pad
    w.frames(3);
    // Level 0 has countteleport 0, so its destination is the first entry of spawnpos.
    const Vec3 dest = w.controller().spawnpos[0];
    EXPECT_LT(sk::magnitude(w.ball().transform().position() - dest), 1e-3f);
    EXPECT_TRUE(w.body().isKinematic());
    EXPECT_EQ(w.played("PortalSound"), 1) << "one entry, one teleport";
    // The two waits bracket the half second: after 0.4 s the ball is still held, and 0.15 s more
    // makes at least 0.55 s since it entered the pad.
    w.seconds(0.4f);
    EXPECT_TRUE(w.body().isKinematic());
    w.seconds(0.15f);
    EXPECT_FALSE(w.body().isKinematic());
    EXPECT_TRUE(w.world.logged("0"));
}

TEST(BallPieces, TheBallChangeTimeline) {
    TrackWorld w;
    w.start(1);  // the second track: cratecount 0
    w.pressOk();
    sk::RigidBody& crate = *w.get("Levels/Track1/Crate").get<sk::RigidBody>();
    sk::SceneObject& cut = *w.controller().BallCameraAnim;
    w.place(Vec3(20, 0.5f, 10));  // in the gate
    w.e.frame(1.0f / 60);
    while (!w.body().isKinematic()) w.e.frame(1.0f / 60);
    // Time is counted from the frame in which the ball froze, not from its placement, because the
    // gate needs a physics step to notice the ball.
    const double t0 = w.e.time().time;
    struct Step {
        float at;
        bool frozen, cutScene, follows, newLook, crateFree;
    };
    // Each change is checked 0.05 s before and after it is due: the camera stops following at 1.5
    // s, the ball comes free with its new look and the crate is released at 1.6 s, and the cut
    // scene ends at 3 s. When a delay changes, move both of its neighbours.
    const Step steps[] = {
        {0.05f, true, true, true, false, false},  {1.45f, true, true, true, false, false},
        {1.55f, true, true, false, false, false}, {1.65f, false, true, false, true, true},
        {2.95f, false, true, false, true, true},  {3.05f, false, false, false, true, true},
    };
    // All steps share one run and the clock only moves forward, so the table must stay sorted by
    // time.
    for (const Step& s : steps) {
        while (w.e.time().time - t0 < s.at) w.e.frame(1.0f / 60);
        EXPECT_EQ(w.body().isKinematic(), s.frozen) << s.at;
        EXPECT_EQ(cut.activeSelf(), s.cutScene) << s.at;
        EXPECT_EQ(cut.get<sk::SmoothFollow>()->enabled(), s.follows) << s.at;
        EXPECT_EQ(w.ball().get<sk::MeshRenderer>()->sharedMaterial()->name() == "BallNeon", s.newLook) << s.at;
        EXPECT_EQ(!crate.isKinematic(), s.crateFree) << s.at;
    }
    EXPECT_EQ(w.played("BallChangeSound"), 1);
    EXPECT_NE(w.e.find("ChangeBurst"), nullptr);
}

TEST(BallPieces, CoinsCountFiveHundredEachAndTheScoreStartsAgainOnReload) {
    TrackWorld w;
    w.start();
    w.pressOk();
    w.hold("Canvas/Controls/Forward");
    sk::SceneObject& coin = w.get("Levels/Track1/Coin2");
    // The loop ends as soon as two coins of 500 are in. The limit of 600 frames, ten seconds,
    // turns a ball that never reaches them into a failed check instead of an endless loop.
    for (int i = 0; i < 60 * 10 && playercontroller::coinscore < 1000; ++i) w.e.frame(1.0f / 60);
    EXPECT_EQ(playercontroller::coinscore, 1000);
    EXPECT_EQ(w.get("Canvas/Coins").get<sk::TextLabel>()->text, "1000");
    EXPECT_EQ(w.played("coinspick"), 2);
    EXPECT_TRUE(w.world.logged("500"));
    // A taken coin stays in the scene: its mesh and collider are switched off so that it can't be
    // seen or counted again, while the object itself stays active to show the effect.
    EXPECT_FALSE(coin.child(1).get<sk::MeshRenderer>()->enabled());
    EXPECT_FALSE(coin.get<sk::BoxCollider>()->enabled());
    EXPECT_TRUE(coin.child(0).activeSelf()) << "the pick-up effect";
    auto& pop = *w.get("CoinsPopUpText").get<sk::Animator>();
    EXPECT_TRUE(pop.getBool("isCoin"));
    w.seconds(2.1f);
    EXPECT_FALSE(pop.getBool("isCoin"));

    // coinscore is a static member and outlives the scene, so the zero must come from the reload
    // itself. The coin and pop references belong to the scene before this switch and are not used
    // after it.
    w.start();
    EXPECT_EQ(playercontroller::coinscore, 0) << "a reload starts the score again";
}

TEST(BallPieces, TheSelfCountingCoinCountsOnlyTheBall) {
    TrackWorld w;
    w.start();
    sk::SceneObject& coin = w.get("Levels/Track1/SecondCoin");
    // A loose box that is not the ball rolls through it first.
    sk::SceneObject& box = w.e.createObject("Box");
    // This is the spot where the ball is put later, so the box meets the same trigger and only its
    // identity differs.
    box.transform().setPosition(Vec3(32, 0.5f, 70));
    box.add<sk::BoxCollider>().setSize(Vec3(0.5f));
    box.add<sk::RigidBody>();
    w.frames(5);
    EXPECT_TRUE(coin.activeSelf());
    w.place(Vec3(32, 0.5f, 70));
    w.frames(3);
    EXPECT_FALSE(coin.activeSelf());
    // The total is read from the coin's own script, not from the controller's static score. It can
    // still be read although the coin is now inactive.
    EXPECT_EQ(coin.get<CoinScript>()->coinscore, 500);
    EXPECT_EQ(w.get("Canvas/Coins").get<sk::TextLabel>()->text, "500");
}

TEST(BallPieces, TheLaserSwitchFreezesTheBallForTwoSecondsAndIsSpentAfter) {
    TrackWorld w;
    w.start();
    w.pressOk();
    sk::SceneObject& sw = w.get("Levels/Track1/Laser");
    sk::SceneObject& laser = sw.child(1);
    // The switch removes this camera when its two seconds are over, so cam must not be used after
    // that wait; the later check looks the camera up by path instead.
    sk::Camera& cam = *sw.child(0).get<sk::Camera>();
    // The OK button plays the same sound, so the switch's click is counted as the difference from
    // here.
    const int clicks = w.played("buttonclick");  // the OK button's
    w.place(Vec3(32, 0.5f, 10));  // on the switch, 3 m before the beam
    w.frames(3);
    EXPECT_TRUE(w.body().isKinematic());
    EXPECT_TRUE(laser.get<sk::Animator>()->getBool("islazer"));
    EXPECT_TRUE(cam.enabled());
    EXPECT_EQ(w.played("buttonclick") - clicks, 1);
    EXPECT_EQ(w.played("LazerSound"), 1);
    // The script's type is looked up by name in the registry, where registerGameTypes must have
    // put it; the ASSERT keeps a missing type from being dereferenced.
    const sk::TypeInfo* emission = sk::TypeRegistry::global().find("EmissionScript");
    ASSERT_NE(emission, nullptr);
    EXPECT_TRUE(sw.child(2).getByType(*emission)->enabled()) << "the switch glows";
    w.seconds(2.1f);
    EXPECT_FALSE(w.body().isKinematic());
    EXPECT_FALSE(laser.activeSelf());
    EXPECT_EQ(w.e.find("Levels/Track1/Laser/LaserCamera"), nullptr) << "its camera is gone";

    // Back onto the spent switch (a rewind can bring it there): the ball stays free.
    w.place(Vec3(32, 0.5f, 4));
    // The ball has to spend some physics steps off the switch, so that the move back counts as a
    // new entry and not as the same contact going on.
    w.frames(2);
    w.place(Vec3(32, 0.5f, 10));
    w.frames(5);
    EXPECT_FALSE(w.body().isKinematic());
}

TEST(BallPieces, HurdlesFallJetPathsStartAndCratesKnock) {
    TrackWorld w;
    w.start();
    w.pressOk();
    sk::RigidBody& block = *w.get("Levels/Track1/Hurdle").child(0).get<sk::RigidBody>();
    w.place(Vec3(26, 0.5f, 8));
    w.frames(3);
    EXPECT_TRUE(block.useGravity());
    for (const char* jet : {"Levels/Track1/Jet", "Levels/Track1/DangerJet"}) {
        sk::SceneObject& j = w.get(jet);
        w.place(j.transform().position() + Vec3(0, 0.5f, 0));
        w.frames(3);
        EXPECT_TRUE(j.child(0).get<sk::Animator>()->enabled()) << jet;
    }
    // A crate dropped onto the ball.
    sk::SceneObject& crate = w.get("Levels/Track1/Crate");
    w.place(Vec3(20, 0.5f, 30));
    crate.transform().setPosition(Vec3(20, 2.0f, 30));
    // A kinematic body ignores gravity, so the crate has to be freed before it can drop onto the
    // ball. Its centre starts 1.5 m above the ball's, a fall of little more than half a second, so
    // one second is enough.
    crate.get<sk::RigidBody>()->setKinematic(false);
    w.seconds(1);
    // The crate may bounce and hit more than once, so the count has only a lower bound.
    EXPECT_GE(w.played("BoxHitSound"), 1);
    EXPECT_TRUE(w.world.logged("Colliding")) << "the crate logs its collisions";
}

TEST(BallMove, BothButtonsHeldPushForwardAndTurnTwentyDegreesASecond) {
    TrackWorld w;
    w.start();
    w.pressOk();
    auto& mover = w.ball().add<BallMoveScript>();
    mover.ball = sk::Ref<sk::RigidBody>(w.body());
    mover.speed = 300;
    w.frames(1);
    // A rolling ball would turn through its own physics as well and blur the measured angle.
    w.body().setKinematic(true);  // the turn alone, without the roll
    mover.forwardButtonDown();
    mover.rightButtonDown();
    const sk::Quat before = w.ball().transform().rotation();
    // 50 frames of 0.02 s make one second, so at twenty degrees a second the forward direction
    // should swing by 20 degrees, within half a degree.
    w.e.runFrames(50, 0.02f);  // one physics step a frame
    const sk::Quat after = w.ball().transform().rotation();
    EXPECT_NEAR(sk::angleBetween(before * Vec3(0, 0, 1), after * Vec3(0, 0, 1)), 20.0f, 0.5f);
    w.body().setKinematic(false);
    // Both buttons are still held. place() clears the velocity, so any forward speed measured
    // after this comes from the push.
    w.place(Vec3(0, 0.5f, 40));
    w.seconds(1);
    EXPECT_GT(w.body().velocity().z, 0.5f) << "pushed forward";
    mover.forwardButtonUp();
    mover.rightButtonUp();
    EXPECT_FALSE(mover.forward || mover.right);
}

}  // namespace
