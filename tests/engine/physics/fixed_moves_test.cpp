// Fixed colliders are not polled each step: a move of their object, of one of
// its ancestors, or a new parent must still reach the world by the next step,
// however many of them move at once. Scenery with many fixed colliders and
// shared meshes keeps naming the collider that was hit.
#include <btBulletDynamicsCommon.h>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

enum class How { OwnTransform, Parent, Grandparent, NewParent, ManyAtOnce };

struct Case {
    const char* name;
    How how;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class FixedMoves : public PhysicsTest, public ::testing::WithParamInterface<Case> {};

constexpr Vec3 kShift{0, 0, 40};

bool hitsAt(PhysicsWorld& w, Vec3 at, const std::string& name) {
    RaycastHit hit;
    return w.raycast(at + Vec3(0, 10, 0), {0, -1, 0}, 20, hit) && hit.collider->object().name() == name;
}

TEST_P(FixedMoves, TheColliderIsHitAtItsNewPlaceInTheNextStep) {
    const How how = GetParam().how;
    SceneObject& grand = engine().createObject("grand");
    SceneObject& parent = engine().createObject("parent", &grand);
    SceneObject& elsewhere = engine().createObject("elsewhere");
    elsewhere.transform().setPosition(kShift);
    // Past the capacity of the world's queue of moved bodies.
    const int count = how == How::ManyAtOnce ? 700 : 1;
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < count; ++i) {
        SceneObject& b = engine().createObject("wall" + std::to_string(i), &parent);
        b.transform().setLocalPosition({static_cast<float>(i % 50) * 2, 0, static_cast<float>(i / 50) * 2});
        b.add<BoxCollider>().setSize(Vec3(1));
        boxes.push_back(&b);
    }
    steps(3);
    for (SceneObject* b : {boxes.front(), boxes.back()}) ASSERT_TRUE(hitsAt(world(), b->transform().position(), b->name()));

    std::vector<Vec3> before;
    for (SceneObject* b : boxes) before.push_back(b->transform().position());
    switch (how) {
        case How::OwnTransform: boxes[0]->transform().setPosition(before[0] + kShift); break;
        case How::Parent:
        case How::ManyAtOnce: parent.transform().setPosition(kShift); break;
        case How::Grandparent: grand.transform().setPosition(kShift); break;
        case How::NewParent: boxes[0]->setParent(&elsewhere, false); break;
    }
    steps(1);
    for (size_t i : {size_t{0}, boxes.size() - 1}) {
        SceneObject& b = *boxes[i];
        EXPECT_EQ(b.transform().position(), before[i] + kShift);
        EXPECT_TRUE(hitsAt(world(), before[i] + kShift, b.name())) << b.name() << " at its new place";
        EXPECT_FALSE(hitsAt(world(), before[i], b.name())) << b.name() << " at its old place";
    }
    // Moved again after a quiet step: still heard of.
    steps(2);
    boxes[0]->transform().setPosition(before[0] - kShift);
    steps(1);
    EXPECT_TRUE(hitsAt(world(), before[0] - kShift, boxes[0]->name()));
}

INSTANTIATE_TEST_SUITE_P(Physics, FixedMoves,
                         ::testing::Values(Case{"OwnTransform", How::OwnTransform}, Case{"Parent", How::Parent},
                                           Case{"Grandparent", How::Grandparent},
                                           Case{"NewParent", How::NewParent}, Case{"ManyAtOnce", How::ManyAtOnce}),
                         [](const auto& info) { return std::string(info.param.name); });

// A street of fixed walls, mesh pads made of one shared mesh, and fixed
// volumes: a ball dropped on each names what it met, and a pad switched off
// lets only its own ball through.
TEST_F(PhysicsTest, SceneryNamesTheColliderThatWasHit) {
    const std::vector<Vec3> quad{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const std::vector<int> tris{0, 3, 2, 0, 2, 1};
    for (int i = 0; i < 60; ++i) box("wall" + std::to_string(i), {i * 3.0f, 0.5f, 30}, Vec3(1), 0, false);
    std::vector<SceneObject*> pads, balls;
    std::vector<EventLog*> logs;
    for (int i = 0; i < 3; ++i) {
        SceneObject& pad = engine().createObject("pad" + std::to_string(i));
        pad.transform().setPosition({i * 5.0f, 0, 0});
        pad.add<MeshCollider>().setMesh(quad, tris);
        pads.push_back(&pad);
        SceneObject& v = volume("zone" + std::to_string(i), {i * 5.0f, 2, 0}, Vec3(1.5f));
        (void)v;
        SceneObject& b = ball("ball" + std::to_string(i), {i * 5.0f, 4, 0}, 0.25f, 1);
        logs.push_back(&b.add<EventLog>());
        balls.push_back(&b);
    }
    SceneObject& onWall = ball("ballOnWall", {21, 3, 30}, 0.25f, 1);
    auto& wallLog = onWall.add<EventLog>();
    steps(1);  // all in the world, the pads on one shared mesh
    pads[1]->get<MeshCollider>()->setEnabled(false);
    seconds(2);
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(logs[static_cast<size_t>(i)]->count("enter zone" + n), 1) << logs[static_cast<size_t>(i)]->summary();
        EXPECT_EQ(logs[static_cast<size_t>(i)]->count("begin pad" + n), i == 1 ? 0 : 1)
            << logs[static_cast<size_t>(i)]->summary();
        if (i == 1)
            EXPECT_LT(balls[1]->transform().position().y, -1.0f);
        else
            EXPECT_NEAR(balls[static_cast<size_t>(i)]->transform().position().y, 0.25f, 0.05f);
    }
    EXPECT_EQ(wallLog.count("begin wall7"), 1) << wallLog.summary();
    EXPECT_NEAR(onWall.transform().position().y, 1.25f, 0.05f);
}


// Fixed beams whose scale is animated every step (a laser gate: a solid one
// and a volume) grow in place: Bullet keeps its objects as they are, and each
// beam reaches a ball, a ray and the ball's events at each new size.
TEST_F(PhysicsTest, AFixedColliderScaledEveryStepGrowsInPlace) {
    SceneObject& beam = box("beam", {0, 0.5f, 0}, Vec3(1), 0, false);
    SceneObject& laser = volume("laser", {0, 0.5f, -5}, Vec3(1));
    floor();
    SceneObject& b = ball("ball", {5, 0.5f, 0}, 0.5f, 1);
    SceneObject& target = ball("target", {5, 0.5f, -5}, 0.5f, 1);
    auto& log = b.add<EventLog>();
    auto& targetLog = target.add<EventLog>();
    auto& laserLog = laser.add<EventLog>();
    steps(10);
    btCollisionObjectArray& objects = world().bulletWorld()->getCollisionObjectArray();
    const std::vector<btCollisionObject*> before(&objects[0], &objects[0] + objects.size());
    ASSERT_EQ(log.count("begin beam"), 0) << log.summary();
    ASSERT_EQ(targetLog.count("enter laser"), 0) << targetLog.summary();
    RaycastHit hit;
    EXPECT_FALSE(world().raycast({4, 5, 0}, {0, -1, 0}, 10, hit) && hit.collider->object().name() == "beam");

    for (int i = 1; i <= 100; ++i) {
        const Vec3 scale{1 + 0.1f * static_cast<float>(i), 1, 1};
        beam.transform().setLocalScale(scale);
        laser.transform().setLocalScale(scale);
        steps(1);
        ASSERT_EQ(std::vector<btCollisionObject*>(&objects[0], &objects[0] + objects.size()), before) << "step " << i;
        // The volume reaches the target's edge (x = 4.5) at a scale of 9.
        ASSERT_EQ(targetLog.count("enter laser"), scale.x > 9.05f ? 1 : 0) << "step " << i;
    }
    ASSERT_TRUE(world().raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->object().name(), "beam");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_EQ(log.count("begin beam"), 1) << log.summary();
    EXPECT_GT(b.transform().position().x, 5.2f) << "pushed along by the growing beam";
    EXPECT_EQ(laserLog.count("enter target"), 1) << laserLog.summary();

    // Shrunk back: the ray passes where the beam stood, the target leaves the volume.
    beam.transform().setLocalScale(Vec3(1));
    laser.transform().setLocalScale(Vec3(1));
    steps(2);
    EXPECT_FALSE(world().raycast({4, 5, 0}, {0, -1, 0}, 10, hit) && hit.collider->object().name() == "beam");
    EXPECT_EQ(targetLog.count("leave laser"), 1) << targetLog.summary();
}

}  // namespace
}  // namespace sktest

namespace sktest {
namespace {

// A collider moved by its transform every step (a swinging hammer, a lift)
// moves with the velocity of that move: the solver pushes with it, events
// report it, and a wheel standing on it feels it.
TEST_F(PhysicsTest, AColliderMovedEveryStepMovesWithTheVelocityOfItsMoves) {
    SceneObject& pusher = box("pusher", {0, 10, 0}, Vec3(1), 0, false);
    SceneObject& b = ball("ball", {1.6f, 10, 0}, 0.5f, 1);
    auto& brb = b.require<RigidBody>();
    brb.setUseGravity(false);
    auto& blog = b.add<EventLog>();

    SceneObject& lift = box("lift", {0, 0, 20}, {4, 0.2f, 4}, 0, false);
    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({0, 1, 20});
    car.add<RigidBody>().setKinematic(true);
    SceneObject& w = engine().createObject("wheel", &car);
    auto& wc = w.add<WheelCollider>();
    wc.setRadius(0.4f);
    wc.setSuspensionDistance(0.8f);
    wc.setSprungMass(0);
    JointSpring spring;
    spring.spring = 0;
    spring.damper = 1000;
    wc.setSuspensionSpring(spring);

    steps(1);
    for (int i = 1; i <= 40; ++i) {
        pusher.transform().setPosition({0.02f * i, 10, 0});  // 1 m/s along x
        lift.transform().setPosition({0, 0.01f * i, 20});     // 0.5 m/s up
        steps(1);
    }
    ASSERT_EQ(blog.count("begin pusher"), 1) << blog.summary();
    // The ball, at rest, minus the pusher at 1 m/s.
    EXPECT_NEAR(blog.begins[0].relativeVelocity.x, -1.0f, 0.02f);
    EXPECT_GT(brb.velocity().x, 0.9f);
    WheelHit hit;
    ASSERT_TRUE(wc.getGroundHit(hit));
    EXPECT_EQ(hit.collider.get(), lift.get<BoxCollider>());
    // Only the damper pushes: 1000 N s/m at the lift's 0.5 m/s.
    EXPECT_NEAR(hit.force, 500.0f, 10.0f);
}

}  // namespace
}  // namespace sktest
