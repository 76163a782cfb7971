// Each of the five buses as its prefab builds it: the model's parts under
// "body", the visible wheels on their colliders, the back-light flares on the
// tail lamps, see-through glass, and the doors driven by the animator's "door".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "engine/visual/lens_flare.h"
#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"
#include "test_world.h"
#include "vehicle/register.h"

namespace {

struct FleetWorld : sktest::TestWorld {
    sk::SceneObject* bus = nullptr;
    VehicleController* vc = nullptr;

    explicit FleetWorld(int n) {
        sk::registerEngineTypes();
        vehicle::registerVehicleTypes();
        sk::Engine& e = engine();
        sk::physicsWorld(e);
        vehicletest::buildRoad(e, vehicletest::RoadOptions{});
        bus = vehicletest::placeGarageBus(e, n);
        vc = bus ? bus->get<VehicleController>() : nullptr;
    }
    sk::SceneObject* part(const std::string& path) const { return bus->findChild(path); }
};

// The nearest vertex of an object's drawn mesh to a point, in world space.
float nearestVertex(sk::SceneObject& o, sk::Vec3 p) {
    float best = std::numeric_limits<float>::max();
    const sk::MeshRenderer* r = o.get<sk::MeshRenderer>();
    const sk::MeshData* m = r ? r->meshData() : nullptr;
    if (!m) return best;
    const sk::Mat4 toWorld = o.transform().localToWorld();
    for (const sk::Vec3& v : m->vertices) best = std::min(best, glm::length(sk::Vec3(toWorld * sk::Vec4(v, 1)) - p));
    return best;
}

class EveryBusModel : public ::testing::TestWithParam<int> {};

TEST_P(EveryBusModel, ItsModelPartsSitWhereTheBusNeedsThem) {
    FleetWorld w(GetParam());
    ASSERT_NE(w.vc, nullptr) << w.logText();
    for (const char* path : {"body/Bus/Body", "body/Bus/Glass", "body/Bus/Interior", "body/Bus/Cab",
                             "body/Bus/Cab/SteeringWheel", "body/Bus/HeadLights", "body/Bus/BackLights",
                             "body/Bus/DestinationSign", "body/Bus/Mirrors", "body/Bus/DoorFront/LeafFore",
                             "body/Bus/DoorFront/LeafAft", "body/Bus/DoorMiddle/LeafFore"}) {
        SCOPED_TRACE(path);
        ASSERT_NE(w.part(path), nullptr);
    }
    sk::MeshRenderer* glass = w.part("body/Bus/Glass")->get<sk::MeshRenderer>();
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->sharedMaterial(), nullptr);
    EXPECT_LT(glass->sharedMaterial()->color().a, 0.9f) << "the driver looks out through it";

    // The flares that light with the brake sit on the tail lamps.
    sk::SceneObject* flare = w.part("body/BackLightFlare");
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->childCount(), 1u);
    ASSERT_NE(flare->get<sk::LensFlare>(), nullptr);
    sk::SceneObject& lamps = *w.part("body/Bus/BackLights");
    EXPECT_LT(nearestVertex(lamps, flare->transform().position()), 0.35f);
    EXPECT_LT(nearestVertex(lamps, flare->child(0).transform().position()), 0.35f);

    // Settled on the road, each visible wheel is its collider's: the model's
    // wheel node, hub on the collider's axle line, tyre on the road.
    w.engine().runSeconds(2);
    ASSERT_GE(w.vc->wheels.size(), 4u);
    for (const Wheel& wheel : w.vc->wheels) {
        ASSERT_NE(wheel.wheelCollider.get(), nullptr);
        sk::SceneObject* collider = &wheel.wheelCollider.get()->object();
        sk::SceneObject* mesh = wheel.wheelTransform.get();
        ASSERT_NE(mesh, nullptr);
        SCOPED_TRACE(collider->name());
        EXPECT_EQ(mesh->name(), collider->name());
        EXPECT_EQ(mesh->parent(), w.part("body/Bus"));
        EXPECT_NE(mesh->findChild("Tyre"), nullptr);
        EXPECT_NE(mesh->findChild("Rim"), nullptr);
        const sk::Vec3 hub = mesh->transform().position(), axle = collider->transform().position();
        EXPECT_NEAR(hub.x, axle.x, 0.01f);
        EXPECT_NEAR(hub.z, axle.z, 0.01f);
        EXPECT_NEAR(hub.y, 0.5f, 0.08f) << "a 0.5 m wheel standing on the road";
    }
}

TEST_P(EveryBusModel, TheDoorParameterOpensAndClosesEveryDoor) {
    FleetWorld w(GetParam());
    ASSERT_NE(w.vc, nullptr) << w.logText();
    sk::Animator* anim = w.bus->get<sk::Animator>();
    ASSERT_NE(anim, nullptr);
    std::vector<sk::SceneObject*> leaves;
    for (const char* door : {"DoorFront", "DoorMiddle", "DoorRear"})
        if (sk::SceneObject* d = w.part(std::string("body/Bus/") + door))
            for (size_t i = 0; i < d->childCount(); ++i) leaves.push_back(&d->child(i));
    ASSERT_GE(leaves.size(), 4u);
    // A leaf's free edge, in the bus's frame: the leaf runs along z from its hinge.
    auto freeEdgeX = [](sk::SceneObject& leaf) {
        const float along = leaf.name() == "LeafFore" ? -0.5f : 0.5f;
        return (leaf.transform().localRotation() * sk::Vec3(0, 0, along)).x;
    };
    w.engine().runSeconds(0.5f);
    for (sk::SceneObject* leaf : leaves) EXPECT_NEAR(freeEdgeX(*leaf), 0.0f, 1e-3f) << leaf->name() << " shut";

    anim->setBool("door", true);
    w.engine().runSeconds(1.0f);
    for (sk::SceneObject* leaf : leaves)
        EXPECT_LT(freeEdgeX(*leaf), -0.45f) << leaf->parent()->name() << "/" << leaf->name() << " swung into the bus";

    anim->setBool("door", false);
    w.engine().runSeconds(1.0f);
    for (sk::SceneObject* leaf : leaves) EXPECT_NEAR(freeEdgeX(*leaf), 0.0f, 1e-3f) << leaf->name() << " shut again";
}

INSTANTIATE_TEST_SUITE_P(Fleet, EveryBusModel, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
