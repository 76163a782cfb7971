// Settings that would divide by zero somewhere in the model: a loaded-free
// wheel, no sprung mass, no suspension travel, no top speed, a wheel of no
// size, no gravity... Each bus is driven hard for a while and nothing that
// the controller writes (wheel state, forces through the pose, the visible
// wheels, "BusSpeed", the contact reports) may ever be NaN or infinite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bus_fixture.h"
#include "engine/save_store.h"

using vehicletest::BusOptions;
using vehicletest::BusWorld;

namespace {

bool finite(float v) { return std::isfinite(v); }
bool finite(const sk::Vec2& v) { return finite(v.x) && finite(v.y); }
bool finite(const sk::Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const sk::Quat& q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

// Every number the controller keeps or writes; returns the first that is not finite.
std::string firstNonFinite(BusWorld& w) {
    const VehicleController& vc = *w.bus.controller;
    int i = 0;
    for (const WheelData& wd : vc.wheelData()) {
        const std::string at = "wheel " + std::to_string(i++) + " ";
        const std::pair<const char*, bool> checks[] = {
            {"origin", finite(wd.origin)},
            {"forceDistance", finite(wd.forceDistance)},
            {"steerAngle", finite(wd.steerAngle)},
            {"hit", finite(wd.hit.point) && finite(wd.hit.normal) && finite(wd.hit.force)},
            {"suspensionCompression", finite(wd.suspensionCompression)},
            {"downforce", finite(wd.downforce)},
            {"velocity", finite(wd.velocity)},
            {"localVelocity", finite(wd.localVelocity)},
            {"localRigForce", finite(wd.localRigForce)},
            {"finalInput", finite(wd.finalInput)},
            {"tireSlip", finite(wd.tireSlip)},
            {"tireForce", finite(wd.tireForce)},
            {"dragForce", finite(wd.dragForce)},
            {"angularVelocity", finite(wd.angularVelocity)},
            {"angularPosition", finite(wd.angularPosition)},
            {"rayHit", finite(wd.rayHit.point) && finite(wd.rayHit.normal) && finite(wd.rayHit.distance)},
            {"combinedTireSlip", finite(wd.combinedTireSlip)},
            {"downforceRatio", finite(wd.downforceRatio)},
            {"collider spring", finite(wd.collider->suspensionSpring().spring) &&
                                    finite(wd.collider->suspensionSpring().targetPosition)},
            {"collider steer", finite(wd.collider->steerAngle())},
        };
        for (auto& [name, ok] : checks)
            if (!ok) return at + name;
    }
    const sk::Transform& t = w.bus.root->transform();
    if (!finite(t.position()) || !finite(t.rotation())) return "bus pose";
    if (!finite(w.bus.body->velocity()) || !finite(w.bus.body->angularVelocity())) return "bus velocity";
    for (sk::SceneObject* m : w.bus.meshes)
        if (m && (!finite(m->transform().position()) || !finite(m->transform().rotation()))) return "visible wheel";
    if (!finite(vc.speed()) || !finite(vc.speedAngle())) return "speed";
    if (!finite(w.engine().store().getFloat("BusSpeed", 0.0f))) return "BusSpeed";
    if (!finite(vc.localDragPosition()) || !finite(vc.localDragVelocity())) return "drag state";
    return "";
}

struct Case {
    const char* name;
    std::function<void(BusWorld&)> setUp;
    // Checked on every frame; returns whether the outcome the case is about was seen.
    std::function<bool(BusWorld&)> seen;
};

class GuardedDivisions : public ::testing::TestWithParam<Case> {};

TEST_P(GuardedDivisions, NothingEverTurnsNaN) {
    BusOptions o;
    o.visibleWheels = true;
    o.position.z = 300;
    BusWorld w(o);
    VehicleController& vc = *w.bus.controller;
    vc.computeExtendedTireData = true;
    vc.processContacts = true;
    GetParam().setUp(w);
    bool seen = !GetParam().seen;
    // Drop, drive, steer and brake: every branch of the model gets its turn.
    for (int frame = 0; frame < 150; ++frame) {
        vc.throttleInput = frame < 100 ? 1.0f : -1.0f;
        vc.steerInput = frame % 50 < 25 ? 0.6f : -0.6f;
        vc.brakeInput = frame >= 120 ? 1.0f : 0.0f;
        vc.handbrakeInput = frame >= 140 ? 1.0f : 0.0f;
        w.steps(1);
        const std::string bad = firstNonFinite(w);
        ASSERT_EQ(bad, "") << "frame " << frame;
        if (GetParam().seen && GetParam().seen(w)) seen = true;
    }
    EXPECT_TRUE(seen);
}

sk::WheelCollider& wheel(BusWorld& w, int i) { return *w.bus.wheels[static_cast<size_t>(i)]; }

const Case kCases[] = {
    {"GroundedWheelWithoutLoad",
     [](BusWorld& w) {
         // Sprung mass 0 tunes the spring to 0; with no damper the wheel touches and carries nothing.
         wheel(w, 2).setSprungMass(0);
         wheel(w, 2).setSuspensionSpring({200000, 0, 0.5f});
         w.steps(2);  // the spring is retuned in the first step, the wheel casts with it after
     },
     [](BusWorld& w) {
         const WheelData& wd = w.bus.controller->wheelData()[2];
         if (!wd.grounded) return false;
         EXPECT_EQ(wd.downforce, 0.0f);
         EXPECT_EQ(wd.tireForce, sk::Vec2(0));  // no grip: no tyre force
         EXPECT_EQ(wd.dragForce, sk::Vec2(0));
         return true;
     }},
    {"NoSprungMassAnywhere",
     [](BusWorld& w) {
         for (int i = 0; i < vehicletest::kBusWheels; ++i) wheel(w, i).setSprungMass(0);
     },
     nullptr},
    {"NoSuspensionTravel",
     [](BusWorld& w) {
         for (int i = 0; i < vehicletest::kBusWheels; ++i) wheel(w, i).setSuspensionDistance(0);
     },
     [](BusWorld& w) { return w.bus.controller->wheelData()[0].grounded; }},
    {"SpringOfRateZero",
     [](BusWorld& w) { wheel(w, 0).setSuspensionSpring({0, 5000, 0.5f}); },
     [](BusWorld& w) { return wheel(w, 0).suspensionSpring().spring > 0; }},
    {"NoTopSpeed",
     [](BusWorld& w) {
         w.bus.controller->maxSpeedForward = 0;
         w.bus.controller->maxSpeedReverse = 0;
     },
     nullptr},
    {"WheelOfNoSize", [](BusWorld& w) { wheel(w, 3).setRadius(0); }, nullptr},
    {"NoGravity", [](BusWorld& w) { w.physics().setGravity(sk::Vec3(0)); }, nullptr},
    {"StabilityControlAtRatioZero",
     [](BusWorld& w) {
         w.bus.controller->espEnabled = true;
         w.bus.controller->espRatio = 0;
     },
     nullptr},
    {"SlipScalesZeroedWhileDriving",
     [](BusWorld& w) {
         // Clamped on enable only: set afterwards they reach the model as 0.
         w.bus.controller->driveForceToMaxSlip = 0;
         w.bus.controller->brakeForceToMaxSlip = 0;
     },
     nullptr},
    {"NoMassToShare",
     [](BusWorld& w) { w.bus.body->setMass(0); },  // raised to the smallest mass
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, GuardedDivisions, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
