// A body of several colliders (a hull on its object, a box on a child) keeps
// its child box in place whatever order the game freezes or releases it and
// moves it in: by its transform, by movePosition, or by moving its parent.
#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

enum class Move { Transform, MovePosition, Parent };
enum class When {
    SwitchThenMove,      // the flag and the move in one frame, no step between
    MoveThenSwitch,      // the same, the other way round
    SwitchStepThenMove,  // a step between them
    SwitchRayThenMove,   // a ray between them (it brings the world up to date)
};

struct Case {
    const char* name;
    bool startFrozen;
    Move move;
    When when;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class CompoundMoves : public PhysicsTest, public ::testing::WithParamInterface<Case> {};

constexpr Vec3 kSitcarLocal{0, 0.5f, 3};
constexpr Vec3 kTarget{0, 0, 50};

TEST_P(CompoundMoves, TheChildBoxMovesWithTheBody) {
    const Case& c = GetParam();
    SceneObject& fleet = engine().createObject("fleet");
    SceneObject& bus = engine().createObject("bus", &fleet);
    auto& rb = bus.add<RigidBody>();
    rb.setMass(1000);
    rb.setUseGravity(false);
    rb.setKinematic(c.startFrozen);
    bus.add<BoxCollider>().setSize({2, 1, 4});
    SceneObject& sitcar = engine().createObject("sitcar", &bus);
    sitcar.transform().setLocalPosition(kSitcarLocal);
    sitcar.add<BoxCollider>().setSize(Vec3(1));
    // Where the child box will be, clear of the hull.
    SceneObject& spot = volume("spot", kTarget + kSitcarLocal + Vec3(0, 0, 0.5f), Vec3(1));
    auto& spotLog = spot.add<EventLog>();
    steps(3);

    auto move = [&] {
        switch (c.move) {
            case Move::Transform: bus.transform().setPosition(kTarget); break;
            case Move::MovePosition: rb.movePosition(kTarget); break;
            case Move::Parent: fleet.transform().setPosition(kTarget); break;
        }
    };
    RaycastHit hit;
    switch (c.when) {
        case When::SwitchThenMove:
            rb.setKinematic(!c.startFrozen);
            move();
            break;
        case When::MoveThenSwitch:
            move();
            rb.setKinematic(!c.startFrozen);
            break;
        case When::SwitchStepThenMove:
            rb.setKinematic(!c.startFrozen);
            steps(1);
            move();
            break;
        case When::SwitchRayThenMove:
            rb.setKinematic(!c.startFrozen);
            world().raycast({0, 5, 0}, {0, -1, 0}, 10, hit);
            move();
            break;
    }
    steps(2);

    ASSERT_EQ(rb.isKinematic(), !c.startFrozen);
    ASSERT_LT(glm::length(bus.transform().position() - kTarget), 1e-3f);
    const Vec3 top = kTarget + kSitcarLocal + Vec3(0, 0.5f, 0.2f);
    ASSERT_TRUE(world().raycast(top + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider.get(), &sitcar.require<BoxCollider>());
    EXPECT_NEAR(hit.point.y, top.y, 1e-3f);
    EXPECT_EQ(spotLog.summary(), "enter sitcar, stay sitcar");
}

// movePosition asked for before a freeze or release is dropped with it.
INSTANTIATE_TEST_SUITE_P(
    FreezeAndRelease, CompoundMoves,
    ::testing::Values(Case{"ReleaseThenTransform", true, Move::Transform, When::SwitchThenMove},
                      Case{"TransformThenRelease", true, Move::Transform, When::MoveThenSwitch},
                      Case{"ReleaseStepTransform", true, Move::Transform, When::SwitchStepThenMove},
                      Case{"ReleaseRayTransform", true, Move::Transform, When::SwitchRayThenMove},
                      Case{"ReleaseThenMovePosition", true, Move::MovePosition, When::SwitchThenMove},
                      Case{"ReleaseStepMovePosition", true, Move::MovePosition, When::SwitchStepThenMove},
                      Case{"ReleaseRayMovePosition", true, Move::MovePosition, When::SwitchRayThenMove},
                      Case{"ReleaseThenParent", true, Move::Parent, When::SwitchThenMove},
                      Case{"ParentThenRelease", true, Move::Parent, When::MoveThenSwitch},
                      Case{"ReleaseStepParent", true, Move::Parent, When::SwitchStepThenMove},
                      Case{"FreezeThenTransform", false, Move::Transform, When::SwitchThenMove},
                      Case{"TransformThenFreeze", false, Move::Transform, When::MoveThenSwitch},
                      Case{"FreezeStepTransform", false, Move::Transform, When::SwitchStepThenMove},
                      Case{"FreezeThenMovePosition", false, Move::MovePosition, When::SwitchThenMove},
                      Case{"FreezeStepMovePosition", false, Move::MovePosition, When::SwitchStepThenMove},
                      Case{"FreezeThenParent", false, Move::Parent, When::SwitchThenMove},
                      Case{"ParentThenFreeze", false, Move::Parent, When::MoveThenSwitch},
                      Case{"FreezeRayParent", false, Move::Parent, When::SwitchRayThenMove}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A frozen body sent on by movePosition while its child box is moved inside
// it in the same frame: the box lands where its transform puts it.
TEST_F(PhysicsTest, ChildMovedInsideABodyMovedByMovePositionLandsOnItsTransform) {
    SceneObject& bus = engine().createObject("bus");
    auto& rb = bus.add<RigidBody>();
    rb.setKinematic(true);
    bus.add<BoxCollider>().setSize({2, 1, 4});
    SceneObject& sitcar = engine().createObject("sitcar", &bus);
    sitcar.transform().setLocalPosition(kSitcarLocal);
    sitcar.add<BoxCollider>().setSize(Vec3(1));
    steps(2);
    rb.movePosition({0, 0, 0.5f});
    sitcar.transform().setLocalPosition(kSitcarLocal + Vec3(0, 0, 1));
    steps(2);
    ASSERT_NEAR(bus.transform().position().z, 0.5f, 1e-4f);
    const Vec3 top = bus.transform().position() + kSitcarLocal + Vec3(0, 0.5f, 1.3f);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(top + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider.get(), &sitcar.require<BoxCollider>());
    EXPECT_NEAR(hit.point.y, top.y, 1e-3f);
}

// Any rebuild in the frame of a move, not only a freeze or release: here a
// collider joining the body and a mass change.
TEST_F(PhysicsTest, BodyRebuiltInTheFrameItIsMovedKeepsItsChildBoxes) {
    SceneObject& bus = engine().createObject("bus");
    auto& rb = bus.add<RigidBody>();
    rb.setUseGravity(false);
    bus.add<BoxCollider>().setSize({2, 1, 4});
    SceneObject& sitcar = engine().createObject("sitcar", &bus);
    sitcar.transform().setLocalPosition(kSitcarLocal);
    sitcar.add<BoxCollider>().setSize(Vec3(1));
    steps(2);
    SceneObject& step = engine().createObject("step", &bus);
    step.transform().setLocalPosition({0, 0, -3});
    step.add<BoxCollider>().setSize(Vec3(1));
    rb.setMass(500);
    bus.transform().setPosition(kTarget);
    steps(2);
    for (auto [o, local] : {std::pair{&sitcar, kSitcarLocal}, std::pair{&step, Vec3(0, 0, -3)}}) {
        SCOPED_TRACE(o->name());
        const Vec3 top = kTarget + local + Vec3(0, 0.5f, 0.2f);
        RaycastHit hit;
        ASSERT_TRUE(world().raycast(top + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
        EXPECT_EQ(hit.collider.get(), &o->require<BoxCollider>());
        EXPECT_NEAR(hit.point.y, top.y, 1e-3f);
    }
}

// Freezes its body from a frame hook, while an interpolated pose is on show,
// and casts a ray there, which brings the world up to date at once.
class HookFreezer : public Behaviour {
    SK_TYPE(HookFreezer, Behaviour)
public:
    RigidBody* body = nullptr;
    bool done = false;
    float shownBehind = 0;  // how far the shown pose trails the simulated one
    void everyFrame() override {
        if (done || body->position().x < 1) return;
        shownBehind = body->position().x - object().transform().position().x;
        if (shownBehind < 0.02f) return;
        done = true;
        body->setKinematic(true);
        RaycastHit hit;
        physicsWorld(engine()).raycast({0, 5, 0}, {0, -1, 0}, 10, hit);
    }
};

TEST_F(PhysicsTest, BodyFrozenWhileShowingAnInterpolatedPoseKeepsItsChildBoxInPlace) {
    SceneObject& bus = engine().createObject("bus");
    auto& rb = bus.add<RigidBody>();
    rb.setMass(1000);
    rb.setUseGravity(false);
    rb.setInterpolation(Interpolation::Interpolate);
    bus.add<BoxCollider>().setSize({2, 1, 4});
    SceneObject& sitcar = engine().createObject("sitcar", &bus);
    sitcar.transform().setLocalPosition(kSitcarLocal);
    sitcar.add<BoxCollider>().setSize(Vec3(1));
    auto& freezer = bus.add<HookFreezer>();
    freezer.body = &rb;
    steps(1);
    rb.setVelocity({10, 0, 0});
    for (int i = 0; i < 60 && !freezer.done; ++i) engine().frame(0.02f / 3);
    ASSERT_TRUE(freezer.done);
    ASSERT_GT(freezer.shownBehind, 0.02f);
    steps(2);
    ASSERT_TRUE(rb.isKinematic());
    // Near the box's +x face, which a box left behind by the shown pose misses.
    const Vec3 top = bus.transform().position() + kSitcarLocal + Vec3(0.5f - 0.5f * freezer.shownBehind, 0.5f, 0);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(top + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider.get(), &sitcar.require<BoxCollider>());
    EXPECT_NEAR(hit.point.y, top.y, 1e-3f);
}

}  // namespace
}  // namespace sktest
