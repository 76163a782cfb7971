// Delayed calls, timed sequences, time scale 0 and the missing-reference rule.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/scene_manager.h"
#include "recorder.h"
#include "test_world.h"

using namespace sk;
using sktest::addRecorder;
using sktest::calls;
using sktest::Recorder;

namespace {

// Steps the engine by hand with chosen frame lengths and checks what has run by then: delayed
// calls, coroutine sequences, physics steps and hooks. Recorders write to the shared call list,
// which SetUp empties, while the other behaviours keep counters of their own. Time passes only
// when a test runs a frame, so the results do not depend on the speed of the machine. Several
// tests run one short frame first, to get creation and first-frame hooks out of the way before
// they measure.
struct Schedules : ::testing::Test {
    sktest::TestWorld world;
    // Bound to the world above it, so it has to stay declared after it.
    Engine& e = world.engine();
    void SetUp() override { calls().clear(); }
    // Counts exact "r:Ping" entries, so the recorder under test must have the label "r".
    int pings() { return static_cast<int>(std::count(calls().begin(), calls().end(), "r:Ping")); }
};

TEST_F(Schedules, DelayedCallsOnceRepeatingCancelAndZeroDelayMeansNextFrame) {
    Recorder& r = addRecorder(e.createObject("o"), "r");
    e.frame(0.1f);
    r.callLater("Ping", 0);
    EXPECT_EQ(pings(), 0);
    e.frame(0.0001f);
    EXPECT_EQ(pings(), 1) << "a call after 0 s runs in the next frame";

    r.callRepeating("Count", 0.5f, 0.25f);
    e.runFrames(105, 0.01f);  // 1.05 s: at 0.5, 0.75 and 1.0
    EXPECT_EQ(r.count, 3);
    r.cancelCall("Count");
    int before = r.count;
    // Another full second, in which a call still repeating every 0.25 s would have run about four
    // times.
    e.runFrames(100, 0.01f);
    EXPECT_EQ(r.count, before);
    EXPECT_FALSE(r.isCallPending("Count"));

    // The name is looked up when the call is scheduled: the error is in the log although no frame
    // has run since.
    r.callLater("NoSuchOperation", 0.1f);
    EXPECT_TRUE(world.logged("no operation 'NoSuchOperation' on Recorder of 'o'"));
}

// Its sequence notes the frame number with each step, which lets the test measure the distance
// between two resumptions. After the last wait it goes through an unset reference, to show how a
// fault ends a sequence.
class Sequencer : public Behaviour {
    SK_TYPE(Sequencer, Behaviour)
public:
    std::vector<std::string> steps;
    std::vector<uint64_t> frames;
    bool gate = false;
    ObjectRef missing;
    void step(const char* s) {
        steps.push_back(s);
        frames.push_back(time().frameCount);
    }
    Sequence run() {
        step("start");
        co_await waitSeconds(1.0f);
        step("after 1s");
        co_await waitFrame();
        step("next frame");
        // The lambda holds the component's address, so the component must outlive this wait.
        co_await waitUntil([this] { return gate; });
        step("gate");
        missing->setActive(true);  // raises MissingReference: the sequence ends here
        steps.push_back("unreachable");
    }
};

TEST_F(Schedules, SequenceRunsAtOnceToItsFirstWaitThenFollowsScaledTime) {
    auto& s = e.createObject("s").add<Sequencer>();
    s.startSequence(s.run());
    EXPECT_EQ(s.steps, (std::vector<std::string>{"start"})) << "runs inside the call that starts it";

    e.setTimeScale(0);
    e.runFrames(120);
    EXPECT_EQ(s.steps.size(), 1u) << "scaled seconds do not pass while the time scale is 0";
    e.setTimeScale(1);
    // 58 frames leave the one-second wait pending. The next 4 finish it and also leave room for
    // the single-frame wait, so two steps arrive together.
    e.runFrames(58);
    EXPECT_EQ(s.steps.size(), 1u);
    e.runFrames(4);
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[1], "after 1s");
    EXPECT_EQ(s.frames[2], s.frames[1] + 1) << "a frame wait resumes in the next frame";
    // The gate is still shut, so more frames must add no step.
    e.runFrames(5);
    EXPECT_EQ(s.steps.back(), "next frame");
    s.gate = true;
    e.frame(1.0f / 60);
    EXPECT_EQ(s.steps.back(), "gate");
    EXPECT_TRUE(world.logged("MissingReference in Sequencer.sequence on 's'"));
    // A sequence that ends in a fault must be removed as well, or it would be resumed again.
    EXPECT_EQ(e.pendingSequenceCount(), 0u);
    e.runFrames(3);
    EXPECT_EQ(s.steps.back(), "gate");
}

TEST_F(Schedules, TimeScaleZeroStopsPhysicsStepsAndDelayedCallsButNotFrames) {
    Recorder& r = addRecorder(e.createObject("o"), "r");
    e.frame(0.02f);
    r.callLater("Ping", 0.5f);
    e.setTimeScale(0);
    calls().clear();
    e.runFrames(60);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "r:physics"), 0);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "r:frame"), 60);
    EXPECT_EQ(pings(), 0);
    EXPECT_FLOAT_EQ(e.time().deltaTime, 0.0f);
    e.setTimeScale(1);
    // The sixty frames at scale 0 used up none of the 0.5 s delay, so the call is due only within
    // these 31.
    e.runFrames(31);
    EXPECT_EQ(pings(), 1);
}

TEST_F(Schedules, CatchUpIsCappedPerFrame) {
    Recorder& r = addRecorder(e.createObject("o"), "r");
    // Gets the recorder started, and is itself too short for a 0.02 s physics step.
    e.frame(0.001f);
    calls().clear();
    // Uncapped, this would be 5 / 0.02 = 250 steps. Capped, 0.333 / 0.02 = 16.65 gives 16 whole
    // ones.
    e.frame(5.0f);  // a stall
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "r:physics"), 16) << "at most 0.333 s of 0.02 s steps";
    (void)r;
}

// Raises a missing reference half-way through each of its hooks.
class Faulty : public Behaviour {
    SK_TYPE(Faulty, Behaviour)
public:
    // Stays empty, so index 3 in Press is out of range.
    Array<ObjectRef> targets;
    ObjectRef empty;
    // frames counts how often the hook was entered and reached how often a method got past its
    // fault, so reached must stay 0.
    int reached = 0, frames = 0;
    SceneObject* made = nullptr;
    static void describe(TypeBuilder<Faulty>& t) { t.op("Press", &Faulty::Press); }
    void everyFrame() override {
        ++frames;
        empty->setActive(false);
        ++reached;
    }
    void Press() {
        made = &engine().createObject("made by Press");
        targets[3]->setActive(false);  // index outside the array
        ++reached;
    }
};

TEST_F(Schedules, MissingReferenceEndsTheCallKeepsEarlierEffectsAndTheNextFrameRuns) {
    auto& f = e.createObject("faulty").add<Faulty>();
    e.runFrames(3);
    EXPECT_EQ(f.frames, 3);
    EXPECT_EQ(f.reached, 0);
    const std::string fault = "error: MissingReference in Faulty.everyFrame on 'faulty': reference is not set";
    // The two repeats are only counted so far. A count line would contain the same text and raise
    // the number to 2.
    EXPECT_EQ(world.loggedCount(fault), 1u) << "the same error again is counted, not written again";

    // The fault does not pass through call to the caller: it is logged and reported as false.
    EXPECT_FALSE(f.call("Press"));
    EXPECT_NE(f.made, nullptr) << "effects before the fault stay";
    EXPECT_NE(e.find("made by Press"), nullptr);
    EXPECT_TRUE(world.logged("index 3 is outside an array of 0"));
    // The different error from Press ended the run, which wrote out its count: three frames are
    // one line and 2 repeats.
    EXPECT_TRUE(world.logged(fault + " (repeated 2 times)")) << world.logText();

    // Absent component.
    SceneObject& o = e.createObject("bare");
    // The two lookups differ on an absent component: require raises, get returns null.
    EXPECT_THROW(o.require<Recorder>(), MissingReference);
    EXPECT_EQ(o.get<Recorder>(), nullptr);
}

TEST_F(Schedules, MessagesReachEveryComponentOfAnActiveObjectAndCallsReachInactiveOnes) {
    SceneObject& o = e.createObject("o");
    Recorder& a = addRecorder(o, "a");
    Recorder& b = addRecorder(o, "b");
    b.setEnabled(false);
    // Returns how many components took the message. The disabled one counts too, since only the
    // object has to be active.
    EXPECT_EQ(o.sendMessage("Add", OpArg::ofInt(2)), 2);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(b.count, 2);
    o.setActive(false);
    EXPECT_EQ(o.sendMessage("Add", OpArg::ofInt(2)), 0) << "messages do not reach inactive objects";
    EXPECT_TRUE(a.call("Add", OpArg::ofInt(5))) << "direct calls do";
    EXPECT_EQ(a.count, 7);

    // A button binding to a handler on a hidden panel.
    Binding bind{o.ref(), "Recorder", "Count", {}};
    EXPECT_FALSE(bind.fire()) << "Recorder is not registered for bindings yet";
    // Has to follow the failed fire above. The same binding works afterwards, so the type name is
    // looked up at each firing and not kept from the first.
    registerType<Recorder>();
    // The object is still inactive; a binding reaches it as a direct call does and brings the
    // count from 7 to 8.
    EXPECT_TRUE(bind.fire());
    EXPECT_EQ(a.count, 8);
    EXPECT_FALSE(a.call("Add", OpArg::ofString("x")));
    EXPECT_TRUE(world.logged("operation 'Add' of Recorder takes int, not string"));
}

// Destroys its siblings (before and after it in scene order) from its every-frame hook.
class Reaper : public Behaviour {
    SK_TYPE(Reaper, Behaviour)
public:
    std::vector<ObjectRef> victims;
    void everyFrame() override {
        // Lets the first frame pass without harm, as the test fills in the victims only after it.
        if (victims.empty()) return;
        for (auto& v : victims)
            if (v) engine().destroy(*v);
        // Destroys its own object last. It is freed at the end of the phase, so the hook can still
        // return normally.
        engine().destroy(object());
    }
};

// Creation order puts one victim before the reaper and one after it, so the destruction hits both
// a visited and an unvisited object.
TEST_F(Schedules, DestroyDuringIterationMarksAtOnceAndFreesAtTheEndOfThePhase) {
    SceneObject& first = e.createObject("first");
    addRecorder(first, "first");
    SceneObject& reaperObj = e.createObject("reaper");
    SceneObject& last = e.createObject("last");
    Recorder& lastRec = addRecorder(last, "last");
    Ref<Recorder> lastRef(lastRec);
    auto& reaper = reaperObj.add<Reaper>();
    ObjectRef lastObj = last.ref();
    e.frame(0.001f);
    reaper.victims = {first.ref(), last.ref()};
    calls().clear();
    e.frame(0.001f);
    EXPECT_EQ(sktest::callsOf("last"), (std::vector<std::string>{"disable"}))
        << "no hook after destruction, even later in the same phase";
    EXPECT_FALSE(lastObj);
    EXPECT_FALSE(lastRef);
    EXPECT_EQ(e.find("last"), nullptr);
    EXPECT_EQ(e.roots().size(), 0u) << "freed at the end of the phase";
    // Nothing is checked here: these frames show that the engine goes on without touching the
    // freed objects.
    e.runFrames(2);
}

TEST_F(Schedules, SceneLoadCancelsDelayedCallsAndSequencesAndRunsDisableHooks) {
    Recorder* r = nullptr;
    e.scenes().addCodeScene("A", [&](Engine& en) { r = &addRecorder(en.createObject("inA"), "r"); });
    e.scenes().addCodeScene("B", [](Engine& en) { en.createObject("inB"); });
    ASSERT_TRUE(e.scenes().switchTo(0));
    e.frame(0.02f);
    // r points into scene A and dangles once the switch is made, so it is used only before that
    // frame. Afterwards the recorder is followed by its label.
    r->callLater("Ping", 0.1f);
    auto& s = r->object().add<Sequencer>();
    s.startSequence(s.run());
    e.scenes().load("B");
    EXPECT_NE(e.find("inA"), nullptr) << "the switch waits for the frame boundary";
    calls().clear();
    e.frame(0.02f);
    EXPECT_EQ(sktest::callsOf("r"), (std::vector<std::string>{"disable"}));
    EXPECT_EQ(e.find("inA"), nullptr);
    EXPECT_NE(e.find("inB"), nullptr);
    EXPECT_EQ(e.pendingSequenceCount(), 0u);
    // 0.6 s of frames, well past the 0.1 s delay, so a call that outlived its scene would have
    // shown up.
    e.runFrames(30, 0.02f);
    EXPECT_EQ(pings(), 0);

    e.scenes().load("Nowhere");
    // There are two scenes, at positions 0 and 1. Both bad requests are refused with a message,
    // and scene B stays.
    e.scenes().load(7);
    e.frame(0.02f);
    EXPECT_TRUE(world.logged("cannot load scene 'Nowhere': it is not in the build list"));
    EXPECT_TRUE(world.logged("cannot load scene at build position 7: the build list has 2 scenes"));
    EXPECT_NE(e.find("inB"), nullptr);
}

}  // namespace
