// Collisions: begin / stay, relative velocity, normals, the material rule.
#include <cmath>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

struct ImpactCase {
    const char* name;
    float speed;
    bool strong;  // above the 4 m/s a vehicle counts as a strong impact
};

class Impacts : public PhysicsTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(Impacts, ReportApproachSpeedNormalAndTheOtherSide) {
    SceneObject& wall = box("wall", {3, 0, 0}, {1, 4, 4}, 0, false);
    auto& wlog = wall.add<EventLog>();
    SceneObject& b = ball("ball", {0, 0, 0}, 0.5f, 2);
    auto& rb = b.require<RigidBody>();
    rb.setUseGravity(false);
    auto& blog = b.add<EventLog>();
    steps(1);
    rb.setVelocity({GetParam().speed, 0, 0});
    seconds(1.5f);
    ASSERT_EQ(blog.count("begin wall"), 1) << blog.summary();
    ASSERT_EQ(wlog.count("begin ball"), 1) << wlog.summary();
    const Collision& seen = blog.begins[0];
    EXPECT_EQ(seen.collider, &wall.require<BoxCollider>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_EQ(seen.thisCollider, &b.require<SphereCollider>());
    EXPECT_NEAR(seen.relativeSpeed(), GetParam().speed, 0.02f * GetParam().speed);
    EXPECT_EQ(seen.relativeSpeed() > 4.0f, GetParam().strong);
    // This side's velocity minus the other's: against the normal while approaching.
    EXPECT_GT(seen.relativeVelocity.x, 0.0f);
    // The normal points out of the wall towards the ball.
    EXPECT_LT(glm::length(blog.firstContacts[0].normal - Vec3(-1, 0, 0)), 0.01f);
    EXPECT_NEAR(blog.firstContacts[0].point.x, 2.5f, 0.2f);
    const Collision& other = wlog.begins[0];
    EXPECT_EQ(other.rigidbody, &rb);
    EXPECT_LT(glm::length(other.relativeVelocity + seen.relativeVelocity), 1e-4f);
    EXPECT_LT(glm::length(wlog.firstContacts[0].normal - Vec3(1, 0, 0)), 0.01f);
    EXPECT_LT(b.transform().position().x, 2.1f);  // it did not pass through
}

INSTANTIATE_TEST_SUITE_P(Physics, Impacts,
                         ::testing::Values(ImpactCase{"Fast", 6.0f, true}, ImpactCase{"Slow", 2.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RestingContactBeginsOnceAndStays) {
    floor();
    SceneObject& b = box("crate", {0, 0.6f, 0}, Vec3(1), 5);
    auto& log = b.add<EventLog>();
    seconds(3);
    EXPECT_EQ(log.count("begin floor"), 1) << log.summary();
    EXPECT_GT(log.count("cstay floor"), 130);
    EXPECT_EQ(log.events.back(), "cstay floor");
}

TEST_F(PhysicsTest, BounceTakesTheLivelierOfTwoMaterials) {
    floor();
    SceneObject& mats = engine().createObject("materials");
    auto& rubber = mats.add<PhysicsMaterial>();
    rubber.bounciness = 0.8f;
    SceneObject& b = ball("ball", {0, 5.5f, 0}, 0.5f, 1);
    b.require<SphereCollider>().setMaterial(&rubber);
    float apex = 0;
    bool bounced = false;
    for (int i = 0; i < 120; ++i) {
        steps(1);
        float vy = b.require<RigidBody>().velocity().y;
        if (vy > 0.5f) bounced = true;
        if (bounced) apex = std::max(apex, b.transform().position().y - 0.5f);
    }
    ASSERT_TRUE(bounced);
    // 0.8 of the speed back is 0.64 of the height; a product rule would give 0.
    EXPECT_GT(apex, 0.5f * 5.0f);
    EXPECT_LT(apex, 0.8f * 5.0f);
}

}  // namespace
}  // namespace sktest
