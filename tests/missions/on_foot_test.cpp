// Stepping out of the bus and boarding again, with each of the five buses.
#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "foot_world.h"

namespace {

using foottest::FootWorld;
using sk::Vec3;

bool allFrozen(FootWorld& w, bool frozen) {
    for (int i = 1; i <= 5; ++i)
        if (w.get<sk::RigidBody>(("Cars/Bus" + std::to_string(i)).c_str()).isKinematic() != frozen) return false;
    return true;
}

TEST(OnFoot, SteppingOutPutsTheCharacterBesideTheSelectedBusAndFreezesEveryBus) {
    struct Case {
        int bus;    // stored "SelectedBus"
        int beside; // 0: the character stays where it was
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{7, 0}}) {
        SCOPED_TRACE(c.bus);
        FootWorld w{"traffic_stop.json", c.bus};
        ASSERT_TRUE(w.loaded) << w.world.logText();
        const Vec3 before = w.at("Policeman").transform().position();
        w.press("Canvas/Exit");
        EXPECT_TRUE(w.world.logged("Exit Car button Clicked"));
        EXPECT_TRUE(w.shown("Policeman"));
        EXPECT_TRUE(w.shown("Canvas/JoyStick"));
        EXPECT_FALSE(w.shown("Canvas/Exit"));
        EXPECT_FALSE(w.shown("Canvas/Speedometer"));
        EXPECT_FALSE(w.level.button->activeSelf()) << "the driving controls go";
        EXPECT_TRUE(allFrozen(w, true)) << "all five buses, not only the selected one";
        const Vec3 at = w.at("Policeman").transform().position();
        if (c.beside == 0) {
            EXPECT_EQ(at, before);
        } else {
            const Vec3 door = w.at(("Cars/Bus" + std::to_string(c.beside) + "/Door").c_str()).transform().position();
            EXPECT_LT(glm::length(at - door), 0.01f);
        }
    }
}

TEST(OnFoot, BoardingAgainThroughTheTriggerThatOnlyTheBusReaches) {
    FootWorld w{"traffic_stop.json", 1};
    ASSERT_TRUE(w.loaded) << w.world.logText();
    w.press("Canvas/Exit");
    w.seconds(0.5f);
    // Standing on the ground beside the door: the ground and the bus's body
    // are kept out of the boarding trigger by the layer matrix.
    EXPECT_FALSE(w.shown("Canvas/Enter"));

    // Up the bus's side to its front, where the "sitcar" collider is.
    ASSERT_TRUE(w.walk({0, 1}, 3, [&] { return w.shown("Canvas/Enter"); }));
    EXPECT_TRUE(w.world.logged("here"));
    w.seconds(0.5f);
    EXPECT_TRUE(w.shown("Canvas/Enter")) << "shown while the collider stays inside";
    // On past it: the button goes when the collider leaves.
    ASSERT_TRUE(w.walk({0, 1}, 3, [&] { return !w.shown("Canvas/Enter"); }));
    ASSERT_TRUE(w.walk({0, -1}, 3, [&] { return w.shown("Canvas/Enter"); }));

    w.press("Canvas/Enter");
    EXPECT_FALSE(w.shown("Policeman"));
    EXPECT_FALSE(w.shown("Canvas/JoyStick"));
    EXPECT_FALSE(w.shown("Canvas/Enter"));
    EXPECT_TRUE(w.shown("Canvas/Exit"));
    EXPECT_TRUE(w.level.button->activeSelf()) << "the driving controls are back";
    EXPECT_FALSE(w.shown("Canvas/Speedometer")) << "the speedometer stays hidden";
    EXPECT_TRUE(allFrozen(w, false));
    EXPECT_EQ(w.world.loggedCount("MissingReference"), 0u) << w.world.logText();
}

TEST(OnFoot, ThePointerFollowsTheSelectedBusAtItsOwnHeight) {
    for (int bus : {1, 5}) {
        SCOPED_TRACE(bus);
        FootWorld w{"traffic_stop.json", bus};
        ASSERT_TRUE(w.loaded);
        sk::Transform& bt = w.at(("Cars/Bus" + std::to_string(bus)).c_str()).transform();
        bt.setPositionAndRotation(Vec3(7, 0, 9), sk::quatFromEuler(Vec3(0, 40, 0)));
        w.frames(2);
        const sk::Transform& p = w.at("Pointer").transform();
        EXPECT_NEAR(p.position().x, bt.position().x, 1e-3);
        EXPECT_NEAR(p.position().z, bt.position().z, 1e-3);
        EXPECT_NEAR(p.position().y, 12, 1e-4);
        EXPECT_NEAR(p.eulerAngles().y, bt.eulerAngles().y, 0.05);
        EXPECT_NEAR(p.eulerAngles().z, 90, 0.05);
    }
}

}  // namespace
