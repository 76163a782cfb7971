// The contact-correction ray starts where the wheel collider's ground ray
// starts, along the same direction, as long, with the same filtering: the
// controller takes the wheel's own hit instead of casting again. A probe that
// runs in the same physics step after the controller casts the correction ray
// itself and compares.
#include <gtest/gtest.h>

#include <cmath>

#include "bus_fixture.h"

using vehicletest::BusOptions;
using vehicletest::BusWorld;

namespace {

class CorrectionRayProbe : public sk::Behaviour {
    SK_TYPE(CorrectionRayProbe, sk::Behaviour)
public:
    VehicleController* vc = nullptr;
    sk::PhysicsWorld* world = nullptr;
    int compared = 0;
    int missed = 0;
    float worstPoint = 0, worstNormal = 0;

    void physicsStep() override {
        for (const WheelData& wd : vc->wheelData()) {
            if (!wd.grounded) continue;
            const sk::WheelCollider& wc = *wd.collider;
            const sk::Vec3 down = -wd.transform->transform().up();
            sk::RaycastHit hit;
            if (!world->raycast(wd.origin, down, wc.suspensionDistance() + wc.radius(), hit,
                                sk::kDefaultRaycastLayers, vc->cachedRigidbody())) {
                ++missed;
                continue;
            }
            ++compared;
            worstPoint = std::max(worstPoint, glm::length(hit.point - wd.hit.point));
            worstNormal = std::max(worstNormal, glm::length(hit.normal - wd.hit.normal));
        }
    }
};

TEST(OneCast, TheWheelsOwnHitServesAsTheCorrectionRay) {
    BusOptions o;
    o.position.z = 200;
    BusWorld w(o);
    // A bumpy stretch of road: the hits differ from wheel to wheel and step to step.
    sk::SceneObject& bumps = w.engine().createObject("Bumps");
    std::vector<sk::Vec3> v;
    std::vector<int> tri;
    for (int i = 0; i < 40; ++i) {
        const float z = 215.0f + 1.5f * static_cast<float>(i);
        const float h = i % 2 ? 0.0f : 0.06f;
        const int b = static_cast<int>(v.size());
        v.insert(v.end(), {{-6, h, z}, {6, h + 0.03f, z}, {-6, 0.06f - h, z + 1.5f}, {6, 0.06f - h, z + 1.5f}});
        tri.insert(tri.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
    }
    bumps.add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));
    sk::SceneObject& probeObject = w.engine().createObject("Probe");
    auto& probe = probeObject.add<CorrectionRayProbe>();
    probe.vc = w.bus.controller;
    probe.world = &w.physics();

    w.settle();
    const uint64_t castsBefore = w.bus.controller->raycastCount();
    w.bus.controller->throttleInput = 1;
    w.bus.controller->steerInput = 0.1f;
    w.seconds(8);
    EXPECT_GT(w.bus.root->transform().position().z, 225.0f);  // well onto the bumps
    EXPECT_GT(probe.compared, 6 * 300);
    EXPECT_EQ(probe.missed, 0);
    // Within the float rounding of reading the pose two ways, a tenth of a millimetre.
    EXPECT_LT(probe.worstPoint, 1e-4f);
    EXPECT_LT(probe.worstNormal, 1e-4f);
    EXPECT_EQ(w.bus.controller->raycastCount(), castsBefore);  // not one ray of its own
}

TEST(OneCast, AfterATeleportTheControllerCastsFromTheNewPose) {
    BusWorld w;
    sk::SceneObject& ledge = w.engine().createObject("Ledge");
    ledge.add<sk::BoxCollider>().setSize({4, 0.2f, 20});
    ledge.transform().setPosition({10, 0.1f, 0});  // a 20 cm step beside the bus
    sk::SceneObject& probeObject = w.engine().createObject("Probe");
    auto& probe = probeObject.add<CorrectionRayProbe>();
    probe.vc = w.bus.controller;
    probe.world = &w.physics();
    w.settle();
    const uint64_t before = w.bus.controller->raycastCount();
    // Moved by the game between steps: the wheels' rays are from where it was.
    sk::Vec3 p = w.bus.root->transform().position();
    w.bus.root->transform().setPosition(p + sk::Vec3(10, 0.2f, 0));
    w.steps(1);
    EXPECT_EQ(w.bus.controller->raycastCount() - before, 6u);
    EXPECT_LT(probe.worstPoint, 1e-4f);
    for (const WheelData& wd : w.bus.controller->wheelData()) EXPECT_NEAR(wd.hit.point.y, 0.2f, 1e-4f);
    w.steps(1);
    EXPECT_EQ(w.bus.controller->raycastCount() - before, 6u);  // back to the wheels' own
}

}  // namespace
