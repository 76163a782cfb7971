// The ten ball-run tracks of "Level1" played headless from the scene file as a
// player would: each track's scripted player rolls the ball to the finish
// with the on-screen controls and wins with time to spare; Next walks the
// campaign from track 1 to track 10 and then asks for the main menu; a hammer,
// a fall and a deadly obstacle each end or mend the run as they should.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/play_bot.h"
#include "ballrun/coin_script.h"
#include "ballrun/respawn.h"
#include "ballrun/time_lord.h"
#include "bots/player.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/visual/camera_behaviours.h"
#include "game_types.h"
#include "matrix.h"
#include "play/gameplay_script.h"
#include "play/level_result.h"
#include "test_world.h"

namespace {

// Seconds allowed on each track, indexed from 0, so track 1 has 90. The tests compare the game's
// own clock with these, and the scripted win must use between 60 and 90 percent of them: 54 to 81
// seconds on track 1.
constexpr float kLimits[10] = {90, 150, 180, 180, 240, 300, 360, 420, 480, 540};

// Gives each test its own world with the game types, bots, adverts and build list ready. A test
// calls open() to store the track and load the scene, then start() to dismiss the objective
// dialog; only then does it move the ball. The helpers look objects up by path on every call, so
// they hold no pointers across a scene change.
class BallrunLevel : public ::testing::Test {
protected:
    // The body can use the engine because world and e, though declared at the bottom of the class,
    // are initialised before it runs.
    BallrunLevel() {
        skapp::registerGameTypes();
        sktools::registerStandardBots();
        ads::ScriptedAds(ads::AdService::get()).reset();
        ads::AdService::get().attach(e, ads::AdSettings{});
        EXPECT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
        // Index below 0 means the build list has no such scene. An empty one is added then, so
        // that leaving the last track has somewhere to go.
        if (e.scenes().indexOf("MainMenu 1") < 0) e.scenes().addCodeScene("MainMenu 1", [](sk::Engine&) {});
    }
    // The advert service is shared by all tests while the engine dies with the fixture. This body
    // runs before the members are destroyed, so the engine still exists when the service lets go
    // of it.
    ~BallrunLevel() override { ads::AdService::get().detach(); }

    // Opens "Level1" on track `level` (0-based) as the level selection leaves it.
    void open(int level) {
        // Stored before the switch, so the value is there when the scene's scripts start.
        e.store().setInt("CurrentLevel", level);
        ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Level1"))) << world.logText();
    }
    // Throws when the path finds nothing, so callers can use the reference straight away. Tests
    // that expect an object to be missing call e.find and compare with null.
    sk::SceneObject& get(const std::string& path) {
        sk::SceneObject* o = e.find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Presses OK on the objective dialog, as the bots do first.
    void start() {
        sktools::Player p(e);
        e.runFrames(2);
        ASSERT_TRUE(p.press("Canvas/ObjectiveDialog/OkButton"));
        e.runFrames(2);
    }
    sk::RigidBody& ball() { return *get("Ball").get<sk::RigidBody>(); }
    void putBall(sk::Vec3 p, sk::Vec3 v = sk::Vec3(0)) {
        get("Ball").transform().setPosition(p);
        // Velocity is set along with the position, zero by default, so the ball doesn't carry its
        // earlier motion to the new place.
        ball().setVelocity(v);
    }
    // The first piece of the track whose name starts with `kind`.
    sk::SceneObject* piece(int track, const std::string& kind) {
        // Track numbers count from 1 here but from 0 in open(): open(1) goes with piece(2, ...).
        // Only direct children are searched, and the result is null when no name has the prefix.
        sk::SceneObject& t = get("Levels/Track " + std::to_string(track));
        for (size_t i = 0; i < t.childCount(); ++i)
            if (t.child(i).name().rfind(kind, 0) == 0) return &t.child(i);
        return nullptr;
    }

    sktest::TestWorld world;
    // Must stay below world, since members are initialised in the order they are declared.
    sk::Engine& e = world.engine();
};

// --- each track won by its scripted player ----------------------------------

class BallrunTrack : public BallrunLevel, public ::testing::WithParamInterface<int> {};

TEST_P(BallrunTrack, ItsScriptedPlayerRollsToTheFinishInTime) {
    const int k = GetParam();
    e.store().setInt("totalLevels", k + 1);  // the track is the highest unlocked
    open(k);
    sktools::BotRunner bot(e, sktools::findBot("play"));
    e.runFrames(2);
    ASSERT_NE(e.find("Levels/Track " + std::to_string(k + 1)), nullptr) << "the level controller activates the track";
    // Runs up to 30 seconds past the limit, so a player who is too slow meets the time-out rather
    // than the end of the loop. Track 1 gets (90 + 30) * 60 = 7200 frames.
    const int frames = static_cast<int>(kLimits[k] + 30) * 60;
    // Negative until the completion screen first appears, when the clock is read once. If it never
    // appears, the time used comes out as the limit plus 1, which fails the 90 percent check
    // below.
    float leftAtFinish = -1;
    auto* rewind = e.findOfType<TimeLord>();
    ASSERT_NE(rewind, nullptr);
    int rewinds = 0;
    bool replaying = false;
    std::set<int> quadrants;
    for (int i = 0; i < frames && !bot.finished(); ++i) {
        e.frame(1.0f / 60);
        if (leftAtFinish < 0 && e.find("Canvas/LevelComplete")) leftAtFinish = e.findOfType<GameplayScript>()->currentTime;
        // Counts only the change from not replaying to replaying, so a rewind lasting many frames
        // counts once.
        if (rewind->isReplaying() && !replaying) ++rewinds;
        replaying = rewind->isReplaying();
        if (sk::SceneObject* pivot = e.find("Ball/pivot"))
            quadrants.insert(static_cast<int>(std::lround(pivot->transform().localEulerAngles().y / 90)) % 4);
    }
    const play::LevelResult r = play::levelResult(e);
    EXPECT_EQ(r.outcome, play::LevelOutcome::Won) << world.logText().substr(0, 20000);
    EXPECT_FALSE(bot.gaveUp());
    const float used = kLimits[k] - leftAtFinish;
    std::printf("track %d: time left %.1f s of %.0f (run %.0f %%), stars %d\n", k + 1, leftAtFinish, kLimits[k],
                100 * used / kLimits[k], e.store().getInt("level" + std::to_string(k + 1) + "stars", 0));
    EXPECT_GE(used, 0.6f * kLimits[k]) << "the run is a real course";
    EXPECT_LE(used, 0.9f * kLimits[k]) << "with time to spare";
    EXPECT_GE(e.store().getInt("level" + std::to_string(k + 1) + "stars", 0), 1);
    // The two counters have different bases: totalLevels counts unlocked tracks, CurrentLevel is
    // an index from 0. Winning track 1 (k = 0) leaves 2 and 1, both meaning track 2.
    EXPECT_EQ(e.store().getInt("totalLevels", 0), k + 2);
    EXPECT_EQ(e.store().getInt("CurrentLevel", 0), k + 1);
    EXPECT_EQ(world.loggedCount("MissingReference"), 0u) << world.logText().substr(0, 20000);
    EXPECT_EQ(rewinds, 1) << "the rewind, once";
    EXPECT_GE(quadrants.size(), 3u) << "the camera turned with the track";

    // Past every hazard and pickup: each shows that the ball went through it.
    sk::SceneObject& track = get("Levels/Track " + std::to_string(k + 1));
    // The first matching branch decides what is checked, and a piece that matches none is passed
    // over. Hurdle blocks start weightless, jet animators disabled and crates kinematic, so the
    // opposite state proves the ball got there.
    for (size_t i = 0; i < track.childCount(); ++i) {
        sk::SceneObject& piece = track.child(i);
        SCOPED_TRACE(piece.name());
        if (piece.compareTag("Coins")) {
            EXPECT_FALSE(piece.get<sk::BoxCollider>()->enabled()) << "picked up";
        } else if (piece.get<CoinScript>()) {
            EXPECT_FALSE(piece.activeSelf()) << "picked up";
        } else if (piece.compareTag("hurdles")) {
            EXPECT_TRUE(piece.child(0).get<sk::RigidBody>()->useGravity()) << "dropped as the ball passed";
        } else if (piece.compareTag("button")) {
            EXPECT_EQ(piece.findChild("LaserCamera"), nullptr) << "the laser fired";
        } else if (piece.compareTag("jetpathanim") || piece.compareTag("jetpathdangeranim")) {
            EXPECT_TRUE(piece.child(0).get<sk::Animator>()->enabled()) << "ridden";
        } else if (piece.compareTag("crate")) {
            EXPECT_FALSE(piece.get<sk::RigidBody>()->isKinematic()) << "released by the ball change";
        } else if (piece.get<ChkPointScript>()) {
            EXPECT_FALSE(piece.findChild("Marker")->activeSelf()) << "passed";
        }
    }
}

// The parameter counts from 0 and the test name from 1, so parameter 0 runs as Track1.
INSTANTIATE_TEST_SUITE_P(Level1, BallrunTrack, ::testing::ValuesIn(sktest::tracksUnderTest()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Track" + std::to_string(i.param + 1); });

// --- the campaign -----------------------------------------------------------

TEST_F(BallrunLevel, NextWalksFromTrackOneToTrackTenAndThenAsksForTheMainMenu) {
    // Only track 1 is unlocked at first; each later one has to be opened by the win before it.
    e.store().setInt("totalLevels", 1);
    open(0);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("track " + std::to_string(k + 1));
        ASSERT_EQ(e.scenes().activeName(), "Level1");
        start();
        ASSERT_NE(e.find("Levels/Track " + std::to_string(k + 1)), nullptr);
        for (int other = 0; other < 10; ++other)
            if (other != k) {
                EXPECT_EQ(e.find("Levels/Track " + std::to_string(other + 1)), nullptr);
            }
        // Fetched again on each pass, since pressing Next moves to another track.
        auto* g = e.findOfType<GameplayScript>();
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->currentTime, kLimits[k], 0.1f) << "the track's own time limit";
        const sk::Vec3 startPos = get("Ball").transform().position();
        EXPECT_LT(sk::magnitude(startPos - g->Levelballposition[static_cast<size_t>(k)]), 0.3f);
        EXPECT_LT(sk::magnitude(get("Main Camera").transform().position() - startPos), 10.0f)
            << "the camera starts behind the ball on its track";
        // Declares the win directly, without rolling the ball, so this test covers only the
        // passage between tracks.
        g->ShowGameComplete();
        e.runFrames(2);
        ASSERT_NE(e.find("Canvas/LevelComplete/Next"), nullptr);
        EXPECT_EQ(e.store().getInt("totalLevels", 0), k + 2);
        sktools::Player(e).press("Canvas/LevelComplete/Next");
        e.runFrames(2);
    }
    // One past the last index, 9, which is how the end of the campaign shows in the store.
    EXPECT_EQ(e.store().getInt("CurrentLevel", 0), 10);
    EXPECT_EQ(e.scenes().activeName(), "MainMenu 1") << "after the tenth track Next leaves the ball-run";
}

TEST_F(BallrunLevel, PauseHoldsTheBallAndTheClockAndResumeLetsThemGo) {
    open(3);
    start();
    sktools::Player p(e);
    // Forward stays held through the pause, so the ball has a push both to resist while paused and
    // to follow after Resume.
    ASSERT_TRUE(p.hold("Canvas/Hud/Forward"));
    e.runSeconds(1);
    ASSERT_TRUE(p.press("Canvas/Hud/PauseButton"));
    e.runFrames(2);
    ASSERT_NE(e.find("Canvas/PausePanel"), nullptr);
    auto* g = e.findOfType<GameplayScript>();
    const float clock = g->currentTime;
    const sk::Vec3 at = get("Ball").transform().position();
    e.runSeconds(2);
    EXPECT_FLOAT_EQ(g->currentTime, clock);
    EXPECT_LT(sk::magnitude(get("Ball").transform().position() - at), 1e-3f);
    // The pause button's interstitial runs its course over the menu first.
    ads::ScriptedAds ads(ads::AdService::get());
    // Waits at most 10 seconds for the advert to close before Resume is pressed.
    for (int i = 0; i < 60 * 10 && ads.isShowing(); ++i) e.runFrames(1);
    ASSERT_FALSE(ads.isShowing());
    ASSERT_TRUE(p.press("Canvas/PausePanel/Resume"));
    e.runSeconds(1);
    EXPECT_EQ(e.find("Canvas/PausePanel"), nullptr);
    EXPECT_FALSE(ball().isKinematic());
    EXPECT_LT(g->currentTime, clock - 0.5f);
    EXPECT_GT(sk::magnitude(get("Ball").transform().position() - at), 0.5f) << "still rolling on forward";
}

// --- negative runs ------------------------------------------------------------

TEST_F(BallrunLevel, AHammerHitShakesTheCameraAndShowsTheFailureScreenFourSecondsLater) {
    open(0);
    start();
    sk::SceneObject* hammer = piece(1, "Hammer");
    ASSERT_NE(hammer, nullptr);
    sk::SceneObject& head = *hammer->findChild("Pivot/Head");
    putBall(head.transform().transformPoint(sk::Vec3(0, -3.3f, 0)));  // in the head's trigger
    e.runFrames(3);
    EXPECT_TRUE(get("Main Camera").get<sk::CameraShake>()->enabled()) << "the hit shakes the camera";
    // With the 3 frames above, 3.75 seconds have passed since the ball was placed, just short of
    // the 4 second delay. The next half second brings it to 4.25, past it.
    e.runSeconds(3.7f);
    EXPECT_EQ(e.find("Canvas/LevelFail"), nullptr) << "the advert break first";
    e.runSeconds(0.5f);
    EXPECT_NE(e.find("Canvas/LevelFail"), nullptr);
    EXPECT_EQ(play::levelResult(e).outcome, play::LevelOutcome::Lost);
    EXPECT_FALSE(get("Main Camera").get<sk::CameraShake>()->enabled()) << "the shake lasted 2 s";
}

TEST_F(BallrunLevel, AFallPutsTheBallBackOnTheLastCheckpoint) {
    open(1);
    start();
    sk::SceneObject* cp = piece(2, "Checkpoint");
    ASSERT_NE(cp, nullptr);
    const sk::Vec3 at = cp->transform().position();
    putBall(at + sk::Vec3(0, 0.1f, 0));
    e.runFrames(5);
    EXPECT_FALSE(cp->findChild("Marker")->activeSelf()) << "a passed checkpoint lowers its flags";
    // Off the side of the track, into the void.
    putBall(at + sk::Vec3(30, 0, 0));
    // Turns true when the ball is back within 1 m of the checkpoint, not when it drops. It starts
    // 30 m away, so the loop can't end on its first position.
    bool fell = false;
    for (int i = 0; i < 60 * 6 && !fell; ++i) {
        e.frame(1.0f / 60);
        fell = sk::magnitude(get("Ball").transform().position() - at) < 1.0f;
    }
    EXPECT_TRUE(fell) << "back on the checkpoint";
    e.runSeconds(1);
    EXPECT_FALSE(ball().isKinematic());
    EXPECT_LT(sk::magnitude(get("Ball").transform().position() - at), 1.0f) << "and resting on the track";
    // A fall costs time but doesn't decide the level.
    EXPECT_EQ(play::levelResult(e).outcome, play::LevelOutcome::None);
}

TEST_F(BallrunLevel, ADeadlyObstacleDestroysTheBallAndShowsItsDialogAtOnce) {
    open(0);
    start();
    sk::SceneObject* orb = piece(1, "DeadlyOrb");
    ASSERT_NE(orb, nullptr);
    // Dropped onto the orb from just above it.
    putBall(orb->transform().position() + sk::Vec3(0, 1.3f, 0));
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        e.frame(1.0f / 60);
        shown = e.find("Canvas/BallDestroyed") != nullptr;
    }
    EXPECT_TRUE(shown);
    // Uses e.find because get() would throw once the ball is gone.
    EXPECT_EQ(e.find("Ball"), nullptr) << "the ball is gone";
    EXPECT_EQ(e.find("Canvas/LevelFail"), nullptr) << "no advert break, no second screen";
    // Longer than track 1's 90 second limit, so the moment when time would run out falls within
    // the wait.
    e.runSeconds(100);
    EXPECT_EQ(world.loggedCount("level already ended"), 0u) << "the clock's time-out stays quiet";
}

}  // namespace
