// Ray casts: exact hits, masks, layer 2, volumes, rays from inside, own bodies.
#include "engine/visual/mesh_renderer.h"
#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

// Casts single rays into a small scene and compares the object, distance, normal and point that
// come back with values worked out from the scene's sizes. In the table-driven test each row is
// one ray into a freshly built scene, with no simulation step before the cast. The two tests after
// it build their own scenes: one casts before and after the simulation has moved a box, the other
// at a collider that takes its triangles from a renderer.
struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    uint32_t mask;
    bool ignoreCrate;
    const char* expectHit;  // object name, or "" for no hit
    float distance;
    Vec3 normal;
};

class Rays : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
protected:
    // Apart from the floor, the objects stand clear of each other so that a ray meets only what
    // its row is about. Moving or resizing one changes the distances expected in the table.
    void SetUp() override {
        floor();
        box("step", {5, 0.5f, 0}, Vec3(1), 0, false);  // top face at y = 1
        ball("marker", {10, 1, 0}, 0.5f, 0, false).setLayer(kIgnoreRaycastLayer);
        volume("bay", {0, 2, 0}, {2, 2, 2});
        SceneObject& crate = box("crate", {-5, 1, 0}, {2, 2, 2}, 10);
        crate.setLayer(5);
        crate.require<RigidBody>().setKinematic(true);
        capsule = &engine().createObject("pole");
        capsule->transform().setPosition({0, 1, 5});
        capsule->add<CapsuleCollider>().setDirection(0);  // along X, 2 m long, radius 0.5
    }
    SceneObject* capsule = nullptr;
};

TEST_P(Rays, HitWhatTheyShould) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    // Ignoring goes by body, not by object or collider, so the crate must have a RigidBody.
    const RigidBody* ignore = c.ignoreCrate ? &engine().find("crate")->require<RigidBody>() : nullptr;
    bool got = world().raycast(c.origin, c.direction, 20, hit, c.mask, ignore);
    // Rows that expect no hit end here; their distance and normal are fillers that nothing
    // compares.
    if (std::string(c.expectHit).empty()) {
        EXPECT_FALSE(got) << "hit " << (hit.collider ? hit.collider->object().name() : "?");
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->object().name(), c.expectHit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_LT(glm::length(hit.normal - c.normal), 1e-3f);
    EXPECT_LT(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 1e-3f);
}

const Vec3 kDown(0, -1, 0);
const Vec3 kUp(0, 1, 0);

// Distances follow from the scene: the marker's top is at 1 + 0.5 = 1.5, so a ray from y = 3 meets
// it after 1.5 m, and the pole's cap ends at x = -1, 2 m from a start at x = -3. The ignored crate
// would answer at 1 m, so a distance of 3 shows that the ray went on to the floor.
INSTANTIATE_TEST_SUITE_P(
    Physics, Rays,
    ::testing::Values(
        RayCase{"FloorExactly", {2, 3, 0}, kDown, kDefaultRaycastLayers, false, "floor", 3, kUp},
        RayCase{"BoxTopExactly", {5, 3, 0}, kDown, kDefaultRaycastLayers, false, "step", 2, kUp},
        RayCase{"BoxSideExactly", {2, 0.5f, 0}, {1, 0, 0}, kDefaultRaycastLayers, false, "step", 2.5f, {-1, 0, 0}},
        RayCase{"LayerTwoIgnoredByDefault", {10, 3, 0}, kDown, kDefaultRaycastLayers, false, "floor", 3, kUp},
        RayCase{"LayerTwoWhenAsked", {10, 3, 0}, kDown, kAllLayers, false, "marker", 1.5f, kUp},
        RayCase{"MaskLeavesOutTheFloor", {2, 3, 0}, kDown, 1u << 5, false, "", 0, kUp},
        RayCase{"MaskPicksTheCrate", {-5, 3, 0}, kDown, 1u << 5, false, "crate", 1, kUp},
        RayCase{"VolumesAreNeverHit", {0, 5, 0}, kDown, kAllLayers, false, "floor", 5, kUp},
        RayCase{"FromInsideABoxPassesThroughIt", {5, 0.5f, 0}, {1, 0, 0}, kDefaultRaycastLayers, false, "", 0, kUp},
        RayCase{"FromInsideDownHitsTheFloor", {5, 0.5f, 0}, kDown, kDefaultRaycastLayers, false, "floor", 0.5f, kUp},
        RayCase{"IgnoredBodyPassesThrough", {-5, 3, 0}, kDown, kDefaultRaycastLayers, true, "floor", 3, kUp},
        RayCase{"TrianglesFromBehindAreNotHit", {2, -1, 0}, kUp, kDefaultRaycastLayers, false, "", 0, kUp},
        RayCase{"CapsuleSide", {0.3f, 3, 5}, kDown, kDefaultRaycastLayers, false, "pole", 1.5f, kUp},
        RayCase{"CapsuleCap", {-3, 1, 5}, {1, 0, 0}, kDefaultRaycastLayers, false, "pole", 2, {-1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaysSeeBodiesWhereTheSimulationHasThem) {
    floor();
    SceneObject& b = box("crate", {0, 5, 0}, Vec3(1), 1);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 20, hit));  // before any step
    // The crate's top is at 5 + 0.5 = 5.5, which is 4.5 m below the ray's start.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), &b.require<RigidBody>());
    seconds(2);
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    // Fallen and at rest, its top is at y = 1. The tolerance is wider because the resting height
    // comes from the solver.
    EXPECT_NEAR(hit.distance, 9.0f, 0.01f);
    b.setActive(false);
    // No step runs after the switch-off, so the ray must miss the crate at once.
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.collider->object().name(), "floor");
}

TEST_F(PhysicsTest, AMeshColliderWithoutTrianglesUsesTheMeshItsObjectDraws) {
    SceneObject& road = engine().createDetached("road");
    road.transform().setPosition({0, 1, 0});
    auto& r = road.add<MeshRenderer>();
    MeshData m;
    m.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    m.indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from above: the front faces up
    ASSERT_TRUE(r.setMeshData(m));
    // No setMesh call here: the renderer's mesh is the only source of triangles.
    road.add<MeshCollider>();
    engine().attach(road);
    RaycastHit hit;
    // x = z = 1 lies on the diagonal that the two triangles share, so the ray must not slip
    // through between them.
    ASSERT_TRUE(world().raycast({1, 4, 1}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.collider->object().name(), "road");
    EXPECT_NEAR(hit.distance, 3, 1e-4f);
}

}  // namespace
}  // namespace sktest
