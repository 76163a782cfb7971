// Wheel colliders: settling at the target position under the sprung mass,
// the sprung-mass rule, and contact directions that follow the steer angle.
#include <cmath>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

struct Chassis {
    float mass;
    std::vector<Vec3> wheels;  // wheel centres in the body's frame
    Vec3 centerOfMass;
};

class Vehicles : public PhysicsTest, public ::testing::WithParamInterface<Chassis> {
protected:
    // A body whose hull encloses the wheel centres (the wheels' rays start
    // inside their own bus), standing on its wheels above a mesh floor.
    SceneObject& build(const Chassis& c, std::vector<WheelCollider*>& out) {
        floor();
        SceneObject& bus = engine().createObject("bus");
        bus.transform().setPosition({0, 1.2f, 0});
        auto& rb = bus.add<RigidBody>();
        rb.setMass(c.mass);
        rb.setCenterOfMass(c.centerOfMass);
        SceneObject& hull = engine().createObject("hull", &bus);
        hull.transform().setLocalPosition({0, 0.4f, 0});
        hull.add<BoxCollider>().setSize({2.6f, 1.2f, 12});
        const float k = c.mass / static_cast<float>(c.wheels.size()) * 9.81f / 0.3f * 3;
        for (size_t i = 0; i < c.wheels.size(); ++i) {
            SceneObject& w = engine().createObject("wheel" + std::to_string(i), &bus);
            w.transform().setLocalPosition(c.wheels[i]);
            auto& wc = w.add<WheelCollider>();
            wc.setRadius(0.5f);
            wc.setSuspensionDistance(0.3f);
            wc.setSuspensionSpring(JointSpring{k, 2 * std::sqrt(k * c.mass / c.wheels.size()), 0.5f});
            out.push_back(&wc);
        }
        return bus;
    }
};

TEST_P(Vehicles, SettleWithEveryWheelAtItsTargetUnderItsSprungMass) {
    const Chassis& c = GetParam();
    std::vector<WheelCollider*> wheels;
    SceneObject& bus = build(c, wheels);
    seconds(6);
    float sum = 0;
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit)) << w->object().name();
        EXPECT_EQ(hit.collider->object().name(), "floor");
        float dist = glm::dot(w->lastRayOrigin() - hit.point, w->object().transform().up());
        float compression = w->suspensionDistance() + w->radius() - dist;
        EXPECT_NEAR(compression, 0.5f * w->suspensionDistance(), 0.01f) << w->object().name();
        EXPECT_NEAR(hit.force, w->sprungMass() * 9.81f, 0.02f * w->sprungMass() * 9.81f) << w->object().name();
        EXPECT_GT(w->sprungMass(), 0.0f);
        sum += w->sprungMass();
    }
    EXPECT_NEAR(sum, c.mass, 1e-3f * c.mass);
    // Sprung masses balance on the centre of mass.
    Vec3 moment(0);
    for (WheelCollider* w : wheels) moment += w->sprungMass() * w->object().transform().localPosition();
    EXPECT_NEAR(moment.x / c.mass, c.centerOfMass.x, 1e-3f);
    EXPECT_NEAR(moment.z / c.mass, c.centerOfMass.z, 1e-3f);
    // At rest on its springs (the wheels hold nothing sideways: no tyre friction).
    EXPECT_LT(std::fabs(bus.require<RigidBody>().velocity().y), 0.005f) << bus.require<RigidBody>().velocity().x << " " << bus.require<RigidBody>().velocity().z;
    EXPECT_LT(glm::length(bus.require<RigidBody>().angularVelocity()), 0.005f);
    EXPECT_GT(std::fabs(glm::dot(bus.transform().rotation(), identityQuat())), 0.99999f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Vehicles,
    ::testing::Values(Chassis{1500, {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}}, {0, 0, 0.2f}},
                      Chassis{12000,
                              {{-1.1f, 0, 4}, {1.1f, 0, 4}, {-1.1f, 0, -2}, {1.1f, 0, -2}, {-1.1f, 0, -3.4f},
                               {1.1f, 0, -3.4f}},
                              {0, 0, 0.5f}}),
    [](const auto& info) { return std::to_string(info.param.wheels.size()) + "Wheels"; });

TEST_F(Vehicles, TeleportedBusLandsUprightOnItsWheels) {
    std::vector<WheelCollider*> wheels;
    SceneObject& bus = build(Chassis{1500, {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}}, {0, 0, 0}},
                             wheels);
    seconds(2);
    float rideHeight = bus.transform().position().y;
    // A jump far away: the wheels' last contacts are left behind and must not push.
    bus.transform().setPosition({30, rideHeight, -40});
    seconds(2);
    EXPECT_NEAR(bus.transform().position().y, rideHeight, 0.01f);
    EXPECT_GT(bus.transform().up().y, 0.9999f);
    EXPECT_LT(glm::length(bus.transform().position() - Vec3(30, rideHeight, -40)), 0.05f);
}

TEST_F(Vehicles, SprungMassesAskedForBeforeTheFirstStepAreRightAwayFromTheOrigin) {
    // A vehicle asks for its wheels' sprung masses to tune its springs before
    // any step; every wheel's share depends on where all of them stand.
    std::vector<WheelCollider*> wheels;
    SceneObject& bus = build(Chassis{1600, {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}}, {0, 0, 0}},
                             wheels);
    bus.transform().setPosition({40, 1.2f, 30});
    for (WheelCollider* w : wheels) EXPECT_NEAR(w->sprungMass(), 400.0f, 0.5f) << w->object().name();
}

TEST_F(PhysicsTest, ContactDirectionsFollowTheSteerAngle) {
    floor();
    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({0, 0.6f, 0});
    car.add<RigidBody>().setKinematic(true);
    SceneObject& w = engine().createObject("wheel", &car);
    auto& wc = w.add<WheelCollider>();
    wc.setRadius(0.4f);
    struct Case {
        float steer;
        Vec3 forward;
    };
    const float s = std::sin(30 * kDeg2Rad), co = std::cos(30 * kDeg2Rad);
    for (Case c : {Case{0, {0, 0, 1}}, Case{30, {s, 0, co}}, Case{-30, {-s, 0, co}}}) {
        wc.setSteerAngle(c.steer);
        steps(1);
        WheelHit hit;
        ASSERT_TRUE(wc.getGroundHit(hit));
        EXPECT_LT(glm::length(hit.forwardDir - c.forward), 1e-4f) << c.steer;
        EXPECT_LT(glm::length(hit.sidewaysDir - glm::cross(Vec3(0, 1, 0), c.forward)), 1e-4f) << c.steer;
        EXPECT_LT(glm::length(hit.normal - Vec3(0, 1, 0)), 1e-4f);
    }
}

// A parked kinematic body's wheels keep their contacts without casting again,
// but see what is put under them and where the body is moved to.
TEST_F(PhysicsTest, AParkedBodysWheelsSeeNewGroundAndNewPlaces) {
    floor();
    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({0, 0.6f, 0});
    car.add<RigidBody>().setKinematic(true);
    SceneObject& w = engine().createObject("wheel", &car);
    auto& wc = w.add<WheelCollider>();
    wc.setRadius(0.4f);
    auto groundUnder = [&] {
        WheelHit hit;
        return wc.getGroundHit(hit) ? hit.collider->object().name() + " " + std::to_string(hit.point.y).substr(0, 4)
                                    : std::string("air");
    };
    steps(3);
    EXPECT_EQ(groundUnder(), "floor 0.00");
    box("block", {0, 0.1f, 0}, {1, 0.2f, 1}, 1, false);
    steps(1);
    EXPECT_EQ(groundUnder(), "block 0.20");
    car.transform().setPosition({3, 0.6f, 0});
    steps(1);
    EXPECT_EQ(groundUnder(), "floor 0.00");
    car.transform().setPosition({3, 5, 0});
    steps(1);
    EXPECT_EQ(groundUnder(), "air");
}

TEST_F(PhysicsTest, WheelInTheAirReportsNoContactAndPushesNothing) {
    SceneObject& car = box("car", {0, 20, 0}, Vec3(1), 100);
    SceneObject& w = engine().createObject("wheel", &car);
    auto& wc = w.add<WheelCollider>();
    steps(5);
    WheelHit hit;
    EXPECT_FALSE(wc.getGroundHit(hit));
    EXPECT_NEAR(car.require<RigidBody>().velocity().y, -9.81f * 0.1f, 0.01f);
    EXPECT_FLOAT_EQ(wc.sprungMass(), 100.0f);
}

}  // namespace
}  // namespace sktest
