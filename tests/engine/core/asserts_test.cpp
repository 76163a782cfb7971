// Programmer mistakes stop the program with a message saying what to do
// instead. The checks exist only in builds with asserts (Debug, sanitizers).
#include <gtest/gtest.h>

#include "engine/assert.h"
#include "test_world.h"

using namespace sk;

namespace {

class FrameRunner : public Behaviour {
    SK_TYPE(FrameRunner, Behaviour)
public:
    void everyFrame() override { engine().frame(1.0f / 60); }
};

class Ping : public Behaviour {
    SK_TYPE(Ping, Behaviour)
public:
    static void describe(TypeBuilder<Ping>& t) { t.op("Ping", &Ping::Ping_); }
    void Ping_() {}
    // A disable hook cannot know whether its behaviour is being destroyed.
    void onDisable() override { callLater("Ping", 1); }
};

#ifdef SK_ASSERTS

struct AssertsDeathTest : ::testing::Test {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AssertsDeathTest, AFrameRunFromInsideAHook) {
    EXPECT_DEATH(
        {
            sktest::TestWorld world;
            world.engine().createObject("runner").add<FrameRunner>();
            world.frames(2);
        },
        "Engine::frame called from inside a hook.*queue the work");
}

TEST_F(AssertsDeathTest, ACallScheduledOnADestroyedBehaviour) {
    EXPECT_DEATH(
        {
            sktest::TestWorld world;
            Engine& e = world.engine();
            PhaseScope phase(e);  // as in a hook: the memory stays until the phase ends
            SceneObject& o = e.createObject("o");
            Ping& p = o.add<Ping>();
            e.destroy(o);
            p.callLater("Ping", 1);
        },
        "callLater or callRepeating on a destroyed behaviour.*schedule it before destroying");
}

TEST_F(AssertsDeathTest, TreesAttachedTwiceOrObjectsMadeUnderADestroyedParent) {
    EXPECT_DEATH(
        {
            sktest::TestWorld world;
            Engine& e = world.engine();
            SceneObject& root = e.createDetached("root");
            e.attach(root);
            e.attach(root);
        },
        "attach takes a tree made with createDetached and not attached yet");
    EXPECT_DEATH(
        {
            sktest::TestWorld world;
            Engine& e = world.engine();
            PhaseScope phase(e);
            SceneObject& parent = e.createObject("parent");
            e.destroy(parent);
            e.createObject("child", &parent);
        },
        "createObject under a destroyed parent");
}

#endif

TEST(Asserts, DataErrorsAndTeardownHooksTakeTheLogOrGoOn) {
    sktest::TestWorld world;
    Engine& e = world.engine();
    SceneObject& o = e.createObject("o");
    Ping& p = o.add<Ping>();
    p.callLater("NoSuchOperation", 1);  // a name, as a scene file would give it
    EXPECT_TRUE(world.logged("no operation 'NoSuchOperation' on Ping of 'o'"));
    e.destroy(o);  // its disable hook schedules a call that is dropped
    world.frames(1);
    EXPECT_EQ(e.find("o"), nullptr);
}

}  // namespace
