// The rewind: what a replay shows, the ring's bound, clearing by name, and a
// rewind of the ball on the fixture track pressed on screen.
#include <gtest/gtest.h>

#include "ballrun/time_lord.h"
#include "ballrun_fixture.h"
#include "engine/registry.h"

using sk::Vec3;

namespace {

// Moves its object 1 m along x every physics step, ahead of the recorder.
class Stepper : public sk::Behaviour {
    SK_TYPE(Stepper, sk::Behaviour)
public:
    bool on = true;
    void physicsStep() override {
        if (on) transform().setPosition(transform().position() + Vec3(1, 0, 0));
    }
};

struct Recorder {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    sk::SceneObject& target = e.createObject("Target");
    Stepper& stepper = target.add<Stepper>();
    TimeLord& lord = e.createObject("TimeLord").add<TimeLord>();
    Recorder() {
        lord.target = target.ref();
        step(1);  // first frames: recording on; the target is at x = 1 when the first sample is taken
    }
    // Frames of exactly one physics step each.
    void step(int n) { e.runFrames(n, sk::Time::kFixedStep); }
    float x() const { return target.transform().position().x; }
};

TEST(Rewind, AReplayShowsEveryThirdFrameNewestFirstThenRecordsAgain) {
    struct Case {
        int recorded;
        std::vector<float> shown;  // x of the frames shown, one per frame
    };
    const Case cases[] = {{10, {10, 7, 4, 1}}, {3, {3}}, {1, {1}}, {0, {}}};
    for (const Case& c : cases) {
        Recorder r;
        r.lord.Clear();
        r.target.transform().setPosition(Vec3(0));
        r.step(c.recorded);
        ASSERT_EQ(r.lord.recordedCount(), c.recorded);
        r.stepper.on = false;
        r.lord.startReverse();  // the first step shows the newest at once
        for (float x : c.shown) {
            EXPECT_FLOAT_EQ(r.x(), x) << c.recorded << " recorded";
            EXPECT_TRUE(r.lord.isReplaying());
            r.step(1);
        }
        EXPECT_FALSE(r.lord.isReplaying()) << c.recorded << " recorded";
        EXPECT_TRUE(r.lord.recordMoment);
        r.step(2);
        EXPECT_EQ(r.lord.recordedCount(), 2) << "recording again from empty";
    }
}

TEST(Rewind, TheRingKeepsTheLastTwentySecondsAndClearsByName) {
    Recorder r;
    r.lord.Clear();
    r.target.transform().setPosition(Vec3(0));
    r.step(1500);
    EXPECT_EQ(TimeLord::kCapacity, 1000);
    EXPECT_EQ(r.lord.recordedCount(), 1000) << "30 s recorded, 20 s kept";
    EXPECT_FLOAT_EQ(r.lord.recordedPosition(0).x, 1500);
    EXPECT_FLOAT_EQ(r.lord.recordedPosition(999).x, 501);
    // A checkpoint of a bus level reaches it by name, from another folder.
    const sk::TypeInfo* t = sk::TypeRegistry::global().find("TimeLord");
    if (!t) sk::registerType<TimeLord>(), t = sk::TypeRegistry::global().find("TimeLord");
    sk::Component* c = r.e.findByType(*t);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->call("Clear"));
    EXPECT_EQ(r.lord.recordedCount(), 0);
    r.step(5);
    EXPECT_TRUE(c->call("ClearTargetMovements"));
    EXPECT_EQ(r.lord.recordedCount(), 0);
    // A replay goes back no further than the cut.
    r.step(7);
    r.stepper.on = false;
    r.lord.startReverse();
    float oldest = r.x();
    for (int i = 0; i < 5; ++i) {
        r.step(1);
        oldest = std::min(oldest, r.x());
    }
    EXPECT_GE(oldest, 1500 + 5 + 1);
}

TEST(Rewind, ThePausedGameRecordsNothingAndASecondPressDuringAReplayIsIgnored) {
    Recorder r;
    r.lord.Clear();
    r.step(9);
    r.e.setTimeScale(0);
    r.e.runFrames(100);
    EXPECT_EQ(r.lord.recordedCount(), 9);
    r.e.setTimeScale(1);
    r.stepper.on = false;
    r.lord.startReverse();
    const float first = r.x();
    r.step(1);
    r.lord.startReverse();
    r.step(1);
    EXPECT_FLOAT_EQ(r.x(), first - 6) << "the replay goes on";
}

TEST(Rewind, TheRewindButtonTakesTheBallBack) {
    balltest::TrackWorld w;
    w.start();
    w.pressOk();
    w.frames(30);
    const Vec3 start = w.ball().transform().position();
    w.hold("Canvas/Controls/Forward");
    w.seconds(2);
    w.release("Canvas/Controls/Forward");
    const float rolled = w.ball().transform().position().z;
    ASSERT_GT(rolled, start.z + 2);
    w.tap("Canvas/Controls/Rewind");
    auto& lord = *w.e.findOfType<TimeLord>();
    float least = rolled;
    for (int i = 0; i < 120 && (i < 2 || lord.isReplaying()); ++i) {
        w.e.frame(1.0f / 60);
        least = std::min(least, w.ball().transform().position().z);
    }
    EXPECT_FALSE(lord.isReplaying());
    EXPECT_LT(least, start.z + 0.5f) << "back near where the recording began";
}

}  // namespace
