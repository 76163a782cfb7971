// Hook order, first frames, phases and activation, as a behaviour sees them.
#include <gtest/gtest.h>

#include <functional>

#include "recorder.h"
#include "test_world.h"

using namespace sk;
using sktest::addRecorder;
using sktest::calls;
using sktest::callsOf;
using sktest::Recorder;

namespace {

struct Lifecycle : ::testing::Test {
    sktest::TestWorld world;
    Engine& e = world.engine();
    void SetUp() override { calls().clear(); }
};

TEST_F(Lifecycle, TreeBuiltOffSceneRunsCreationThenEnableParentsFirstThenFirstFramesInSceneOrder) {
    SceneObject& root = e.createDetached("root");
    SceneObject& a = e.createObject("a", &root);
    SceneObject& b = e.createObject("b", &root);
    SceneObject& a1 = e.createObject("a1", &a);
    addRecorder(root, "root");
    addRecorder(b, "b");
    addRecorder(a1, "a1");
    addRecorder(a, "a");
    EXPECT_TRUE(calls().empty()) << "no hook may run before the tree is attached";

    e.attach(root);
    EXPECT_EQ(calls(), (std::vector<std::string>{"root:create", "root:enable", "a:create", "a:enable", "a1:create",
                                                 "a1:enable", "b:create", "b:enable"}));
    calls().clear();
    e.frame(1.0f / 60);
    // First frames at the frame's first start point, in scene order, before any
    // physics step; then every-frame and after-frame hooks.
    std::vector<std::string> firsts(calls().begin(), calls().begin() + 4);
    EXPECT_EQ(firsts, (std::vector<std::string>{"root:first", "a:first", "a1:first", "b:first"}));
    EXPECT_EQ(callsOf("a"), (std::vector<std::string>{"first", "frame", "after"}))
        << "1/60 s is less than one physics step of 0.02 s";
    calls().clear();
    e.frame(1.0f / 60);
    EXPECT_EQ(callsOf("a"), (std::vector<std::string>{"physics", "frame", "after"}));
}

// Finds a child by name from its creation hook.
class ChildFinder : public Behaviour {
    SK_TYPE(ChildFinder, Behaviour)
public:
    bool found = false;
    void onCreate() override { found = engine().find("wing") != nullptr; }
};

TEST_F(Lifecycle, ActivatingAnObjectMakesItsWholeSubtreeActiveBeforeAnyHook) {
    SceneObject& plane = e.createObject("plane");
    plane.setActive(false);
    e.createObject("wing", &plane);
    auto& finder = plane.add<ChildFinder>();
    plane.setActive(true);
    EXPECT_TRUE(finder.found);
}

TEST_F(Lifecycle, DisabledComponentGetsCreationButNoEnableOrHooks) {
    SceneObject& root = e.createDetached("root");
    auto r = std::make_unique<Recorder>();
    r->label = "r";
    r->setEnabled(false);
    Recorder& rec = static_cast<Recorder&>(root.addComponent(std::move(r)));
    e.attach(root);
    e.runFrames(3);
    EXPECT_EQ(callsOf("r"), (std::vector<std::string>{"create"}));

    calls().clear();
    rec.setEnabled(true);
    EXPECT_EQ(callsOf("r"), (std::vector<std::string>{"enable"})) << "enabling runs the enable hook at once";
    e.frame(0.01f);  // with the 0.01 s left over from the frames above: one physics step
    EXPECT_EQ(callsOf("r"), (std::vector<std::string>{"enable", "first", "physics", "frame", "after"}));
    calls().clear();
    rec.setEnabled(false);
    e.frame(0.03f);
    EXPECT_EQ(callsOf("r"), (std::vector<std::string>{"disable"}));
}

// A physics-step hook that activates the next link of a chain.
class ChainLink : public Behaviour {
    SK_TYPE(ChainLink, Behaviour)
public:
    ObjectRef next;
    std::string label;
    void onFirstFrame() override { calls().push_back(label + ":first"); }
    void physicsStep() override {
        calls().push_back(label + ":physics");
        if (next && !next->activeSelf()) next->setActive(true);
    }
    void everyFrame() override { calls().push_back(label + ":frame"); }
};

TEST_F(Lifecycle, ChainActivatedDuringPhysicsGetsFirstFrameBeforeAnyOtherHook) {
    SceneObject& root = e.createDetached("root");
    std::vector<ChainLink*> links;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = e.createObject(std::string("link").append(std::to_string(i)), &root);
        auto& l = o.add<ChainLink>();
        l.label = std::string("L").append(std::to_string(i));
        links.push_back(&l);
        if (i > 0) o.setActive(false);
    }
    for (int i = 0; i < 2; ++i) links[i]->next = links[i + 1]->object().ref();
    e.attach(root);
    // One frame with three physics steps.
    e.frame(0.06f);
    for (int i = 0; i < 3; ++i) {
        auto mine = callsOf(std::string("L").append(std::to_string(i)));
        ASSERT_FALSE(mine.empty()) << "link " << i << " never ran";
        EXPECT_EQ(mine.front(), "first") << "link " << i << " got a hook before its first frame";
    }
    // L1 was activated in step 1 and gets its first frame at that step's start
    // point (after the world step), so its first physics step is step 2.
    EXPECT_EQ(callsOf("L1"), (std::vector<std::string>{"first", "physics", "physics", "frame"}));
    EXPECT_EQ(callsOf("L2"), (std::vector<std::string>{"first", "physics", "frame"}));
}

// Activates another object during every-frame hooks; that object must not be
// visited in the same phase.
class Activator : public Behaviour {
    SK_TYPE(Activator, Behaviour)
public:
    ObjectRef target;
    void everyFrame() override {
        if (target) target->setActive(true);
    }
};

TEST_F(Lifecycle, ObjectActivatedDuringAPhaseIsNotVisitedInIt) {
    SceneObject& root = e.createDetached("root");
    SceneObject& later = e.createObject("later", &root);  // after the activator in scene order
    addRecorder(later, "later");
    later.setActive(false);
    SceneObject& act = e.createObject("act", &root);
    act.setSiblingIndex(0);
    act.add<Activator>().target = later.ref();
    e.attach(root);
    e.runFrames(2);
    e.frame(1.0f / 60);
    // Activated during frame 1's every-frame phase: enable at once, first frame at
    // the after-frame start point, then no every-frame hook until frame 2.
    auto seq = callsOf("later");
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seq.begin(), seq.begin() + 4),
              (std::vector<std::string>{"create", "enable", "first", "after"}));
}

TEST_F(Lifecycle, DeactivationRunsDisableAtOnceAndStopsSchedulesButDisablingDoesNot) {
    SceneObject& o = e.createObject("o");
    Recorder& r = addRecorder(o, "r");
    e.frame(0.02f);
    r.callLater("Ping", 0.05f);
    r.setEnabled(false);
    r.setEnabled(true);
    e.runFrames(6, 0.02f);
    EXPECT_EQ(world.loggedCount("error"), 0u) << world.logText();
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "r:Ping"), 1) << "disabling keeps delayed calls";

    r.callLater("Ping", 0.05f);
    calls().clear();
    o.setActive(false);
    EXPECT_EQ(callsOf("r"), (std::vector<std::string>{"disable"}));
    o.setActive(true);
    e.runFrames(10, 0.02f);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "r:Ping"), 0) << "deactivation cancels delayed calls";
}

// The every-frame hooks of one frame, by label.
std::vector<std::string> everyFrameOrder(Engine& e) {
    calls().clear();
    e.frame(0.001f);
    std::vector<std::string> out;
    for (auto& c : calls())
        if (c.ends_with(":frame")) out.push_back(c.substr(0, c.size() - 6));
    return out;
}

// Scene order as the tree itself gives it.
std::vector<std::string> sceneOrder(Engine& e) {
    std::vector<std::string> out;
    e.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* r : o.getAll<Recorder>()) out.push_back(r->label);
    });
    return out;
}

TEST_F(Lifecycle, HookListsKeepSceneOrderThroughSpawnsMovesCopiesAndDestroys) {
    std::vector<SceneObject*> roots;
    for (int i = 0; i < 5; ++i) {
        std::string name = "r" + std::to_string(i);
        roots.push_back(&e.createObject(name));
        addRecorder(*roots.back(), name);
        for (int j = 0; j < 3; ++j) {
            std::string child = name + "." + std::to_string(j);
            addRecorder(e.createObject(child, roots.back()), child);
        }
    }
    e.frame(0.001f);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    int spawned = 0;
    auto spawnUnder = [&](SceneObject* parent) {
        std::string name = "s" + std::to_string(spawned++);
        addRecorder(e.createObject(name, parent), name);
    };
    std::vector<Step> steps = {
        {"a root at the end", [&] { spawnUnder(nullptr); }},
        {"a child in the middle", [&] { spawnUnder(roots[2]); }},
        {"a grandchild in the middle", [&] { spawnUnder(e.find("r1.1")); }},
        {"a root moved to the front", [&] { roots[3]->setSiblingIndex(0); }},
        {"a subtree moved under another", [&] { roots[1]->setParent(e.find("r4.1")); }},
        {"a destroy and a second behaviour on an object",
         [&] {
             e.destroy(*e.find("r2.1"));
             addRecorder(*roots[0], "r0 second");
         }},
        {"a copy placed in the middle",
         [&] {
             SceneObject& c = e.copyObject(*roots[4], roots[0]);
             int n = 0;
             for (auto* r : c.getAllInChildren<Recorder>()) r->label = "copy" + std::to_string(n++);
         }},
        {"a deactivated and reactivated subtree",
         [&] {
             roots[0]->setActive(false);
             roots[0]->setActive(true);
         }},
        // Thousands of children added at one place use up the room between
        // their neighbours' keys, so the scene is renumbered on the way.
        {"a long stream of children at one place",
         [&] {
             SceneObject* at = e.find("r2.0");
             for (int i = 0; i < 4000; ++i) e.createObject("filler", at);
             spawnUnder(at);
             spawnUnder(roots[2]);
         }},
    };
    for (auto& step : steps) {
        step.change();
        e.frame(0.001f);  // first frames for the new ones
        EXPECT_EQ(everyFrameOrder(e), sceneOrder(e)) << "after " << step.what;
    }
}

}  // namespace
