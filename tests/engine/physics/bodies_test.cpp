// Rigid bodies: resting, rolling, freezing, gravity, forces, teleports, interpolation.
#include <cmath>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

TEST_F(PhysicsTest, BoxComesToRestOnTheFloor) {
    floor();
    SceneObject& b = box("crate", {0, 2, 0}, Vec3(1), 10);
    // The 1.5 m drop takes about 0.55 s, so most of the time is left for settling.
    seconds(3);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.01f);
    EXPECT_LT(glm::length(b.require<RigidBody>().velocity()), 0.01f);
    // q and -q are the same rotation, hence the absolute value. A dot product of 0.9999 allows a
    // tilt of about 1.6 degrees.
    EXPECT_GT(std::fabs(glm::dot(b.transform().rotation(), identityQuat())), 0.9999f);
}

TEST_F(PhysicsTest, BallRollsDownARampWithoutSlipping) {
    // A fixed box tilted 20 degrees; a solid ball rolling from rest reaches
    // sqrt(10/7 g h) after dropping h.
    const float angle = 20.0f;
    SceneObject& ramp = box("ramp", {0, 0, 0}, {4, 1, 40}, 0, false);
    ramp.transform().setEulerAngles({angle, 0, 0});  // +Z end goes down
    Vec3 up = ramp.transform().up();
    // A point on the top face, 15 m up the slope from the middle, lifted by the radius along the
    // face's normal so the ball starts in contact and does not drop.
    Vec3 start = ramp.transform().transformPoint({0, 0.5f, -15}) + up * 0.5f;
    SceneObject& b = ball("ball", start, 0.5f, 1);
    // Free spin: the default limit of 7 rad/s would hold a 1 m ball below 3.5 m/s.
    b.require<RigidBody>().setMaxAngularVelocity(100);
    // The formula knows no losses, so drag on the spin would make the ball too slow.
    b.require<RigidBody>().setAngularDrag(0);
    seconds(2.0f);
    float h = start.y - b.transform().position().y;
    float v = glm::length(b.require<RigidBody>().velocity());
    // The drop m g h becomes 1/2 m v² of travel and 1/5 m v² of spin for a solid ball, so v² =
    // 10/7 g h. Sliding without friction would give 2 g h, which is about 18 percent faster and
    // fails the 5 percent tolerance.
    float expected = std::sqrt(10.0f / 7.0f * 9.81f * h);
    // Makes sure the ball really rolled; near h = 0 the comparison would mean little. About 1.6 m
    // is expected after 2 s.
    ASSERT_GT(h, 1.0f);
    EXPECT_NEAR(v, expected, 0.05f * expected);
    // Rolling, not sliding: the contact point stands still.
    Vec3 contact = b.transform().position() - up * 0.5f;
    // When rolling, the spin's backward speed at the lowest point cancels the forward speed of the
    // centre.
    EXPECT_LT(glm::length(b.require<RigidBody>().pointVelocity(contact)), 0.05f * v);
}

TEST_F(PhysicsTest, KinematicFlagFreezesExactlyAndReleaseFallsAndCanBePushed) {
    floor();
    SceneObject& b = box("bus", {0, 5, 0}, Vec3(1), 100);
    auto& rb = b.require<RigidBody>();
    seconds(0.5f);
    // The body must be moving before it is frozen, or the zero velocity below would prove nothing.
    ASSERT_LT(rb.velocity().y, -1.0f);
    rb.setKinematic(true);
    Vec3 held = b.transform().position();
    Quat heldRot = b.transform().rotation();
    EXPECT_EQ(rb.velocity(), Vec3(0));
    rb.addForce({0, 0, 1e6f});  // no effect while frozen
    seconds(1);
    // Exact equality: a frozen body may not drift even by rounding.
    EXPECT_EQ(b.transform().position(), held);
    EXPECT_EQ(b.transform().rotation(), heldRot);

    rb.setKinematic(false);
    // Neither the fall from before the freeze nor the force added during it may come back on
    // release.
    EXPECT_EQ(rb.velocity(), Vec3(0));
    steps(1);
    EXPECT_LT(b.transform().position().y, held.y);
    // One step of gravity from rest gives about -0.196 m/s; the factor 1.5 leaves room, but not
    // for the former fall of several m/s.
    EXPECT_GT(rb.velocity().y, -9.81f * 0.02f * 1.5f);  // released from rest
    seconds(2);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.01f);
    // 5000 N s on 100 kg is a push to 50 m/s, so the body clearly reacts to forces again.
    rb.addForce({0, 0, 100 * 50.0f}, ForceMode::Impulse);
    seconds(0.5f);
    EXPECT_GT(b.transform().position().z, 1.0f);
}

TEST_F(PhysicsTest, GravityOffKeepsHeightAndVelocity) {
    SceneObject& b = ball("ball", {0, 10, 0}, 0.5f, 1);
    auto& rb = b.require<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({2, 0, 0});
    seconds(1);
    EXPECT_NEAR(b.transform().position().y, 10.0f, 1e-4f);
    // Still 2 m in 1 s, so no drag slows it either.
    EXPECT_NEAR(b.transform().position().x, 2.0f, 0.01f);
    rb.setUseGravity(true);
    seconds(0.5f);
    // Half a second of gravity gives about -4.9 m/s, so the switch works on a body already in
    // flight.
    EXPECT_LT(rb.velocity().y, -4.0f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedDv;  // for 10 units on a 2 kg body over one step
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheirRule) {
    SceneObject& b = box("b", {0, 10, 0}, Vec3(1), 2);
    // The force is given along local +Z, so it must show up on world X; a force taken as a world
    // vector would appear on Z instead.
    b.transform().setEulerAngles({0, 90, 0});  // local +Z is world +X
    auto& rb = b.require<RigidBody>();
    rb.setUseGravity(false);
    rb.addRelativeForce({0, 0, 10}, GetParam().mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().x, GetParam().expectedDv, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-4f);
    // A relative force acts at the centre of mass and may not turn the body.
    EXPECT_LT(glm::length(rb.angularVelocity()), 1e-5f);
}

// Force and Acceleration are spread over the 0.02 s step, Impulse and VelocityChange act at once;
// Force and Impulse are divided by the mass. The results are 0.1, 0.2, 5 and 10 m/s.
INSTANTIATE_TEST_SUITE_P(Physics, ForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceAtAPointSpinsAboutTheCentreOfMass) {
    SceneObject& b = box("b", {0, 10, 0}, {2, 1, 1}, 1);
    auto& rb = b.require<RigidBody>();
    rb.setUseGravity(false);
    // At the centre of mass: no spin, even after moving the centre.
    rb.setCenterOfMass({0.5f, 0, 0});
    // The centre of mass now lies 0.5 m from the object's origin, so a push measured from the
    // origin would spin the body here.
    rb.addForceAtPosition({0, 0, 1}, rb.worldCenterOfMass(), ForceMode::Impulse);
    steps(1);
    EXPECT_LT(glm::length(rb.angularVelocity()), 1e-5f);
    // Off it: a spin about +Y for a push along +Z at +X.
    rb.addForceAtPosition({0, 0, 1}, rb.worldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
    steps(1);
    // The torque is r x F = (1, 0, 0) x (0, 0, 1) = (0, -1, 0), which makes the y component of the
    // spin negative.
    EXPECT_LT(rb.angularVelocity().y, -0.1f);
    Vec3 p = rb.worldCenterOfMass() + Vec3(1, 0, 0);
    // The velocity of a point is v + w x r, with r taken from the centre of mass and not from the
    // object's origin.
    Vec3 expected = rb.velocity() + glm::cross(rb.angularVelocity(), p - rb.worldCenterOfMass());
    EXPECT_LT(glm::length(rb.pointVelocity(p) - expected), 1e-4f);
}

TEST_F(PhysicsTest, WritingTheTransformMovesTheBodyAndKeepsItsVelocity) {
    SceneObject& b = box("b", {0, 10, 0}, Vec3(1), 1);
    auto& rb = b.require<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    steps(5);
    b.transform().setPosition({20, 3, 0});
    steps(1);
    // The written position plus one step at 1 m/s. The write must win over the simulated pose near
    // x = 0.1, and the velocity must survive it.
    EXPECT_NEAR(b.transform().position().x, 20.02f, 1e-4f);
    EXPECT_NEAR(b.transform().position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    // A move operation on a body that is not kinematic jumps it too.
    rb.movePosition({-5, 3, 0});
    rb.moveRotation(quatFromEuler({0, 90, 0}));
    steps(1);
    // Again the target plus 0.02 m: the jump itself adds nothing to the velocity, though it
    // covered 25 m.
    EXPECT_NEAR(b.transform().position().x, -4.98f, 1e-4f);
    EXPECT_NEAR(b.transform().eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, KinematicMovesPushDynamicBodies) {
    SceneObject& pusher = box("pusher", {0, 10, 0}, Vec3(1), 1);
    auto& prb = pusher.require<RigidBody>();
    prb.setKinematic(true);
    // The ball's near side is at x = 1.1 and the pusher's face at 0.5, so the pusher closes a gap
    // of 0.6 m first.
    SceneObject& b = ball("ball", {1.6f, 10, 0}, 0.5f, 1);
    b.require<RigidBody>().setUseGravity(false);
    steps(1);
    for (int i = 1; i <= 20; ++i) {
        // 0.05 m per step is 2.5 m/s. Contact comes around i = 12, which leaves several steps of
        // pushing.
        prb.movePosition({0.05f * i, 10, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-5f);
    // The ball takes on speed from the motion of the kinematic body; being shifted out of the
    // overlap alone would leave it slow.
    EXPECT_GT(b.require<RigidBody>().velocity().x, 1.0f);
}

// Reads the pose the frame hooks see.
class PoseProbe : public Behaviour {
    SK_TYPE(PoseProbe, Behaviour)
public:
    // Not owned. Both hooks use it without a null check, so it must be set before the first frame
    // runs.
    RigidBody* body = nullptr;
    std::vector<float> frameY, simulatedY, stepY, stepBodyY;
    void everyFrame() override {
        frameY.push_back(object().transform().position().y);
        simulatedY.push_back(body->position().y);
    }
    void physicsStep() override {
        stepY.push_back(object().transform().position().y);
        stepBodyY.push_back(body->position().y);
    }
};

TEST_F(PhysicsTest, InterpolatedBodiesShowFrameHooksAPoseBetweenTheLastTwoSteps) {
    SceneObject& b = ball("ball", {0, 10, 0}, 0.5f, 1);
    auto& rb = b.require<RigidBody>();
    rb.setInterpolation(Interpolation::Interpolate);
    auto& probe = b.add<PoseProbe>();
    probe.body = &rb;
    // 60 frames make 0.4 s, or about 20 steps.
    for (int i = 0; i < 60; ++i) engine().frame(0.02f / 3);  // three frames per step
    ASSERT_GT(probe.frameY.size(), 30u);
    int between = 0;
    // Skips the first two steps, until there are two simulated poses to blend between.
    for (size_t i = 6; i < probe.frameY.size(); ++i) {
        // Never ahead of the simulation, never more than a step behind.
        EXPECT_GE(probe.frameY[i], probe.simulatedY[i] - 1e-5f);
        // The velocity is read after the run, when the fall is fastest, so one step at that speed
        // bounds the lag of the earlier frames too. 0.021 is a little over the 0.02 s step.
        EXPECT_LE(probe.frameY[i] - probe.simulatedY[i], 0.021f * std::fabs(rb.velocity().y) + 1e-4f);
        between += probe.frameY[i] > probe.simulatedY[i] + 1e-5f;
    }
    // Without this, a transform that simply copied the simulated pose would pass the bounds above.
    EXPECT_GT(between, 10);
    // Physics steps see the simulated pose.
    for (size_t i = 0; i < probe.stepY.size(); ++i) EXPECT_FLOAT_EQ(probe.stepY[i], probe.stepBodyY[i]);
}

TEST_F(PhysicsTest, NoStepWhileTheTimeScaleIsZero) {
    SceneObject& b = ball("ball", {0, 10, 0}, 0.5f, 1);
    steps(1);
    uint64_t before = world().stepCount();
    float y = b.transform().position().y;
    engine().setTimeScale(0);
    // Half a second of real time, which would be about 25 steps at normal scale.
    for (int i = 0; i < 30; ++i) engine().frame(1.0f / 60);
    EXPECT_EQ(world().stepCount(), before);
    EXPECT_EQ(b.transform().position().y, y);
    engine().setTimeScale(1);
    engine().frame(0.02f);
    // Exactly one step: the time spent at scale zero is not saved up and made good later.
    EXPECT_EQ(world().stepCount(), before + 1);
}

}  // namespace
}  // namespace sktest
