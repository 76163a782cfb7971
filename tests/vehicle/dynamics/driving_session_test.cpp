// Sessions at the wheel: the bus drops onto the road, sits on its wheels,
// drives off, brakes, reverses, steers, is frozen by a mission and is put back
// on its wheels after a roll-over.
#include <gtest/gtest.h>

#include <cmath>

#include "bus_fixture.h"
#include "engine/save_store.h"
#include "vehicle/dynamics/ground_material.h"

using vehicletest::BusOptions;
using vehicletest::BusWorld;

namespace {

// The default of -999 is no speed a bus reaches, so a key that was never written cannot pass for a
// real value.
float busSpeedStored(BusWorld& w) { return w.engine().store().getFloat("BusSpeed", -999.0f); }

// Heading in degrees from the forward vector: 0 along +z, 90 along +x. It wraps at 180, so a turn
// from 179 to -179 would read as -358; subtract two headings only where the bus stays clear of
// that point.
float yawOf(const sk::Transform& t) {
    sk::Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * sk::kRad2Deg;
}

TEST(DrivingSession, SitsOnItsWheelsAfterASecond) {
    BusWorld w;
    w.settle();
    const VehicleController& vc = *w.bus.controller;
    ASSERT_EQ(vc.wheelData().size(), 6u);
    float load = 0;
    for (const WheelData& wd : vc.wheelData()) {
        EXPECT_TRUE(wd.grounded);
        // Each spring was tuned to hold its share at the target position.
        EXPECT_NEAR(wd.suspensionCompression, wd.collider->suspensionSpring().targetPosition, 0.03f);
        // An even share of the weight is 117720 / 6 = 19620 N. The lower bound leaves room for
        // axles that carry less because the centre of mass is not midway between them.
        EXPECT_GT(wd.downforce, 15000.0f);
        load += wd.downforce;
        // The wheel collider adds no tyre friction of its own.
        EXPECT_EQ(wd.collider->forwardFriction().stiffness, 0.0f);
        EXPECT_EQ(wd.collider->sidewaysFriction().extremumValue, 0.0f);
    }
    // The springs together must carry the weight to within 2 percent, about 2350 N.
    EXPECT_NEAR(load, 12000.0f * 9.81f, 12000.0f * 9.81f * 0.02f);
    EXPECT_NEAR(w.bus.root->transform().up().y, 1.0f, 1e-3f);
    EXPECT_LT(std::fabs(vc.speed()), 0.1f);
    // Exact equality is meant: no step runs between the two reads, so the store must hold the very
    // value that speed() returns.
    EXPECT_EQ(busSpeedStored(w), vc.speed());
    EXPECT_EQ(w.bus.body->maxAngularVelocity(), 14.0f);
    // The CenterOfMass child sits at y = 1 below the root, while the hull box is centred at y = 2,
    // so this shows that the marker decides.
    EXPECT_NEAR(w.bus.body->centerOfMass().y, 1.0f, 1e-5f);
    EXPECT_EQ(w.bus.wheels[0]->substepsBelowThreshold(), 1);
    EXPECT_EQ(w.bus.wheels[0]->substepSpeedThreshold(), 1000.0f);
}

TEST(DrivingSession, FullThrottleReaches50KmhInEightToTwentySeconds) {
    BusWorld w;
    w.settle();
    VehicleController& vc = *w.bus.controller;
    const float startZ = w.bus.root->transform().position().z;
    vc.throttleInput = 1;
    float t = 0;
    // 50 km/h is 13.9 m/s. Time is counted in physics steps, and the 40 s cap ends the loop if the
    // bus never gets there, so that the test fails on its bounds instead of hanging.
    while (vc.speed() < 50.0f / 3.6f && t < 40.0f) {
        w.steps(1);
        t += sk::Time::kFixedStep;
    }
    // If both driven wheels gave their full 9 kN all the way, 18 kN on 12 t would be 1.5 m/s² and
    // take about 9.3 s; anything under 8 s means too much force.
    EXPECT_GT(t, 8.0f);
    EXPECT_LT(t, 20.0f);
    EXPECT_GT(w.bus.root->transform().position().z - startZ, 50.0f);
    EXPECT_NEAR(w.bus.root->transform().position().x, 0.0f, 0.05f);  // straight on
    EXPECT_FLOAT_EQ(busSpeedStored(w), vc.speed());
    // The driven wheels roll with the road: nearly no slip at this load.
    EXPECT_LT(std::fabs(vc.wheelData()[2].tireSlip.y), 0.2f);
}

TEST(DrivingSession, BrakesToAStopAndRestsOnTheBrake) {
    BusWorld w;
    w.settle();
    VehicleController& vc = *w.bus.controller;
    vc.throttleInput = 1;
    w.seconds(6);
    const float v0 = vc.speed();
    // The stop must last long enough to measure: from 6 m/s at 5 m/s² it takes 1.2 s, or 60 steps.
    ASSERT_GT(v0, 6.0f);
    vc.throttleInput = 0;
    vc.brakeInput = 1;
    float t = 0;
    while (vc.speed() > 0.05f && t < 10.0f) {
        w.steps(1);
        t += sk::Time::kFixedStep;
    }
    // Six wheels at 10 kN each on 12 t: about 5 m/s².
    EXPECT_NEAR(v0 / t, 5.0f, 1.0f);
    w.seconds(1);
    EXPECT_LT(std::fabs(vc.speed()), 0.05f);
    for (const WheelData& wd : vc.wheelData()) {
        EXPECT_TRUE(wd.isBraking);
        EXPECT_EQ(wd.collider->motorTorque(), 0.0f);  // at rest on the brake
    }
    // Releasing the brake must bring back the tiny torque that keeps a wheel awake; at zero it may
    // rest.
    vc.brakeInput = 0;
    w.steps(1);
    for (const WheelData& wd : vc.wheelData()) EXPECT_EQ(wd.collider->motorTorque(), 0.00001f);
}

TEST(DrivingSession, ReversesWithNegativeBusSpeedUpToTheReverseLimit) {
    BusOptions o;
    // The road begins at z = -100. At no more than 8.4 m/s for 20 s the bus backs up less than 170
    // m, so from 400 it stays well on the mesh.
    o.position.z = 400;  // room behind
    BusWorld w(o);
    w.settle();
    VehicleController& vc = *w.bus.controller;
    vc.espEnabled = true;
    vc.throttleInput = -1;
    w.seconds(20);
    // With a limit of 8 m/s the speed must end between -7.2 and -8.4: close to the limit, with a
    // small overshoot allowed.
    EXPECT_LT(vc.speed(), -0.9f * vc.maxSpeedReverse);
    EXPECT_GT(vc.speed(), -1.05f * vc.maxSpeedReverse);
    EXPECT_LT(busSpeedStored(w), 0.0f);
    EXPECT_LT(vc.speedAngle(), 0.0f);
    // Stability control does not limit steering backwards.
    vc.steerInput = 1;
    w.steps(1);
    EXPECT_FLOAT_EQ(vc.wheelData()[0].steerAngle, vc.maxSteerAngle);
}

TEST(DrivingSession, SteeringRightTurnsTheBusRight) {
    BusWorld w;
    w.settle();
    VehicleController& vc = *w.bus.controller;
    vc.throttleInput = 0.5f;
    w.seconds(4);
    const float yaw0 = yawOf(w.bus.root->transform());
    vc.steerInput = 0.5f;
    w.seconds(2);
    EXPECT_GT(yawOf(w.bus.root->transform()) - yaw0, 10.0f);
    EXPECT_GT(w.bus.root->transform().position().x, 0.5f);
    // Half of the 35 degree lock. Wheel 2 is on the driven axle, which does not steer, so its
    // angle stays 0.
    EXPECT_FLOAT_EQ(vc.wheelData()[0].steerAngle, 17.5f);
    EXPECT_EQ(vc.wheelData()[2].steerAngle, 0.0f);
    // Upright wheel mountings: the corrected angle is the asked one.
    EXPECT_NEAR(w.bus.wheels[0]->steerAngle(), 17.5f, 0.01f);
    EXPECT_NEAR(w.bus.wheels[2]->steerAngle(), 0.0f, 0.01f);
}

TEST(DrivingSession, InputsAreClampedAndStoredBack) {
    BusWorld w;
    VehicleController& vc = *w.bus.controller;
    vc.throttleInput = 3;
    vc.brakeInput = -2;
    vc.handbrakeInput = 7;
    vc.steerInput = 4;  // used as written
    // The inputs are plain fields, so they keep the written values until the controller runs; one
    // step is enough for it to clamp them and write them back.
    w.steps(1);
    EXPECT_EQ(vc.throttleInput, 1.0f);
    EXPECT_EQ(vc.brakeInput, 0.0f);
    EXPECT_EQ(vc.handbrakeInput, 1.0f);
    EXPECT_EQ(vc.steerInput, 4.0f);
}

TEST(DrivingSession, AFrozenBusKeepsWritingBusSpeedAndItsForcesDoNothing) {
    BusWorld w;
    w.settle();
    VehicleController& vc = *w.bus.controller;
    vc.throttleInput = 1;
    w.seconds(3);
    ASSERT_GT(vc.speed(), 2.0f);
    w.bus.body->setKinematic(true);
    // A false value is planted so that the 0 read later can only come from a write made while the
    // body was kinematic.
    w.engine().store().setFloat("BusSpeed", 99.0f);
    const sk::Vec3 p = w.bus.root->transform().position();
    const uint64_t rays = vc.raycastCount();
    w.seconds(2);
    EXPECT_EQ(vc.raycastCount(), rays);  // its wheels stand still
    EXPECT_EQ(busSpeedStored(w), 0.0f);
    EXPECT_EQ(vc.speed(), 0.0f);
    EXPECT_LT(glm::length(w.bus.root->transform().position() - p), 1e-4f);
    // The throttle has stayed at 1 throughout, so releasing the body is all it takes to move off
    // again.
    w.bus.body->setKinematic(false);
    w.seconds(2);
    EXPECT_GT(vc.speed(), 1.0f);  // released, it drives off again
}

TEST(DrivingSession, ResetPutsABusOnItsSideUprightHigherAndAtRest) {
    BusOptions o;
    // Rolled by 90 degrees, the 2.5 m wide hull reaches 1.25 m below the root, so a start at 1.3
    // leaves it 5 cm above the road.
    o.position = {0, 1.3f, 0};
    o.yawDegrees = 30;
    o.rollDegrees = 90;
    BusWorld w(o);
    w.seconds(3);
    VehicleController& vc = *w.bus.controller;
    // `t` is a reference and shows the new pose after the reset, while `yaw` and `p` below are
    // copies of the old one to compare with.
    const sk::Transform& t = w.bus.root->transform();
    ASSERT_LT(std::fabs(t.up().y), 0.2f);  // lying on its side
    const float yaw = t.localEulerAngles().y;
    const sk::Vec3 p = w.bus.body->position();
    vc.ResetVehicle();
    w.steps(1);
    EXPECT_NEAR(t.up().y, 1.0f, 1e-4f);
    EXPECT_NEAR(t.localEulerAngles().y, yaw, 0.1f);
    EXPECT_NEAR(t.position().x, p.x, 1e-3f);
    EXPECT_NEAR(t.position().z, p.z, 1e-3f);
    EXPECT_NEAR(t.position().y, p.y + 1.6f, 0.01f);  // one step of fall at most
    // One step of gravity adds 9.81 x 0.02 = 0.196 m/s and a drop of about 4 mm, which is why the
    // speed and height checks are not tighter.
    EXPECT_LT(glm::length(w.bus.body->velocity()), 0.25f);
    EXPECT_LT(glm::length(w.bus.body->angularVelocity()), 0.01f);
    w.seconds(3);
    EXPECT_NEAR(t.up().y, 1.0f, 1e-3f);
    for (const WheelData& wd : vc.wheelData()) EXPECT_TRUE(wd.grounded);
}

TEST(DrivingSession, ResetIsAnOperationByName) {
    BusWorld w;
    w.settle();
    EXPECT_TRUE(w.bus.controller->call("ResetVehicle"));
    w.steps(1);
    // The settled root is close to the road's level, so the 1.6 m lift of a reset takes it past
    // 1.4 even after one step of falling. Without the call it would stay far below.
    EXPECT_GT(w.bus.root->transform().position().y, 1.4f);
}

// ---- visible wheels ------------------------------------------------------------------------------

class VisibleWheels : public ::testing::TestWithParam<VehicleController::PositionMode> {};

TEST_P(VisibleWheels, StandOnTheRoadAndSpinWithTheBus) {
    BusOptions o;
    o.visibleWheels = true;
    BusWorld w(o);
    VehicleController& vc = *w.bus.controller;
    vc.wheelPositionMode = GetParam();
    // Each position mode is paired with one spin rate, Fast with the physics step and Accurate
    // with the frame; the crossed pairs are not run.
    vc.spinUpdateRate = GetParam() == VehicleController::PositionMode::Fast
                            ? VehicleController::UpdateRate::PerPhysicsStep
                            : VehicleController::UpdateRate::PerFrame;
    w.settle();
    // The road is at y = 0, so a wheel of radius 0.5 is expected with its centre at 0.475, 2.5 cm
    // lower than one that just touches.
    for (sk::SceneObject* mesh : w.bus.meshes)
        EXPECT_NEAR(mesh->transform().position().y, 0.95f * vehicletest::BusGeometry::kWheelRadius, 0.01f);
    vc.throttleInput = 1;
    vc.steerInput = -1;
    w.seconds(1);
    const sk::Transform& front = w.bus.meshes[0]->transform();
    const sk::Transform& body = w.bus.root->transform();
    // For a unit quaternion the conjugate is the inverse, so this is the wheel's rotation as seen
    // from the bus, free of the bus's own heading and tilt.
    const sk::Quat rel = glm::conjugate(body.rotation()) * front.rotation();
    // Spun about the axle, then turned left by the uncorrected steer angle:
    // the axle shows the steer alone.
    const sk::Vec3 axle = rel * sk::Vec3(1, 0, 0);
    // A turn by s about y takes the x axis to (cos s, 0, -sin s), hence the minus sign before z.
    // Full left lock gives -35.
    EXPECT_NEAR(std::atan2(-axle.z, axle.x) * sk::kRad2Deg, -35.0f, 0.01f);
    EXPECT_NEAR(axle.y, 0.0f, 1e-4f);
    EXPECT_GT(std::fabs(vc.wheelData()[0].angularPosition), 0.0f);
    // The spin angle is kept within one turn; the check above makes sure it has moved at all.
    EXPECT_LT(std::fabs(vc.wheelData()[0].angularPosition), 2.0f * sk::kPi);
}

INSTANTIATE_TEST_SUITE_P(Modes, VisibleWheels,
                         ::testing::Values(VehicleController::PositionMode::Accurate,
                                           VehicleController::PositionMode::Fast));

TEST(DrivingSession, InterpolatedBusCastsPastItsOwnCollidersAndRestoresTheirLayers) {
    BusOptions o;
    o.visibleWheels = true;
    BusWorld w(o);
    w.bus.body->setInterpolation(sk::Interpolation::Interpolate);
    w.bus.hull->setLayer(5);
    w.bus.controller->setEnabled(false);  // pick up the hull's layer again
    w.bus.controller->setEnabled(true);
    // 60 frames share 50 physics steps, so many frames fall between two steps. BusWorld::steps()
    // runs one frame to each step and would not produce such poses.
    w.engine().runSeconds(1.0f);  // 1/60 s frames: poses between steps
    EXPECT_EQ(w.bus.hull->layer(), 5);
    EXPECT_NEAR(w.bus.meshes[3]->transform().position().y, 0.475f, 0.02f);
}

// ---- ground surfaces ---------------------------------------------------------------------------

TEST(DrivingSession, SlipperyGroundSpinsTheDrivenWheels) {
    // Each call builds a world of its own, and the two runs differ only in whether the road's
    // material is entered in the table.
    auto ice = [](float grip, bool withEntry) {
        BusWorld w;
        sk::SceneObject& holder = w.engine().createObject("Materials");
        auto& mat = holder.add<sk::PhysicsMaterial>();
        w.road->get<sk::MeshCollider>()->setMaterial(&mat);
        auto& gm = holder.add<GroundMaterialManager>();
        GroundMaterial entry;
        entry.physicMaterial = &mat;
        entry.grip = grip;
        entry.drag = 0;
        if (withEntry) gm.groundMaterials.push_back(entry);
        // The manager is looked up on enable.
        w.bus.controller->setEnabled(false);
        w.bus.controller->setEnabled(true);
        w.settle();
        w.bus.controller->throttleInput = 1;
        w.seconds(2);
        const WheelData& wd = w.bus.controller->wheelData()[2];
        // `wd` refers into a controller that goes away with `w` on return, and make_pair copies it
        // first. Callers should read only plain values from the copy, not follow its pointers to
        // the collider or the material.
        return std::make_pair(w.bus.controller->speed(), wd);
    };
    auto [iceSpeed, iceWheel] = ice(0.05f, true);
    auto [roadSpeed, roadWheel] = ice(0.05f, false);  // no entry: the default grip
    ASSERT_TRUE(iceWheel.groundMaterial.has_value());
    EXPECT_EQ(iceWheel.groundMaterial->grip, 0.05f);
    EXPECT_FALSE(roadWheel.groundMaterial.has_value());
    EXPECT_LT(iceSpeed, 0.5f * roadSpeed);
    // The wheel spins well past the road speed on ice.
    EXPECT_GT(iceWheel.angularVelocity * vehicletest::BusGeometry::kWheelRadius - iceWheel.localVelocity.y, 1.0f);
}

// ---- set-up errors ------------------------------------------------------------------------------

TEST(DrivingSession, NoWheelsWarnsAndDisablesTheController) {
    BusOptions o;
    o.addController = false;
    BusWorld w(o);
    // The root is already attached and active, so set-up runs within add(), before a wheel could
    // be listed. The warning is therefore expected without a single step.
    auto& vc = w.bus.root->add<VehicleController>();
    EXPECT_TRUE(w.logged(
        "The wheels property is empty. You must configure wheels and WheelColliders first. Component is disabled."));
    EXPECT_FALSE(vc.enabled());
}

TEST(DrivingSession, AMissingWheelColliderIsLoggedWithTheBusName) {
    BusOptions o;
    o.addController = false;
    o.name = "Bus3";
    BusWorld w(o);
    sk::SceneObject& root = *w.bus.root;
    // An inactive root holds back the controller's set-up until the wheels are listed and one
    // collider is removed; setActive(true) then triggers it.
    root.setActive(false);
    auto& vc = root.add<VehicleController>();
    vehicletest::listWheels(vc, w.bus);
    vc.wheels[4].wheelCollider.reset();
    root.setActive(true);
    EXPECT_TRUE(w.logged("A WheelCollider is missing in the list of wheels for this vehicle: Bus3"));
    vc.throttleInput = 1;
    w.seconds(1);  // nothing runs, nothing fails
    EXPECT_TRUE(vc.wheelData().empty());
    // Reading back the default shows that BusSpeed was never written, unlike for a frozen bus,
    // which goes on writing it.
    EXPECT_EQ(w.engine().store().getFloat("BusSpeed", -1.0f), -1.0f);
}

TEST(DrivingSession, SettingsAreClampedOnEnable) {
    BusOptions o;
    o.addController = false;
    BusWorld w(o);
    sk::SceneObject& root = *w.bus.root;
    // Set-up waits for setActive(true) here too, so the bad values are in place when the clamping
    // runs.
    root.setActive(false);
    auto& vc = root.add<VehicleController>();
    vehicletest::listWheels(vc, w.bus);
    vc.maxSpeedForward = -1;
    vc.maxDriveForce = -5;
    vc.maxHandbrakeSlip = -2;
    vc.driveForceToMaxSlip = 0;
    vc.brakeForceToMaxSlip = -3;
    root.setActive(true);
    EXPECT_EQ(vc.maxSpeedForward, 0.0f);
    EXPECT_EQ(vc.maxDriveForce, 0.0f);
    EXPECT_EQ(vc.maxHandbrakeSlip, 0.0f);
    // The two force-to-slip settings have a floor of 1, not 0: both the 0 and the -3 end up as 1.
    EXPECT_EQ(vc.driveForceToMaxSlip, 1.0f);
    EXPECT_EQ(vc.brakeForceToMaxSlip, 1.0f);
}

}  // namespace
