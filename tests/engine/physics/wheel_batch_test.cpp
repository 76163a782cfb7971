// A body's wheels cast their rays together (one query, one walk of each
// mesh's tree); each wheel must see what a ray cast on its own along the same
// line sees, on every kind of ground.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

class WheelBatch;

struct Ground {
    const char* name;
    int grounded;  // how many of the six wheels stand on something
    std::function<void(WheelBatch&, Engine&)> build;
};

void PrintTo(const Ground& g, std::ostream* os) { *os << g.name; }

class WheelBatch : public PhysicsTest, public ::testing::WithParamInterface<Ground> {
public:
    using PhysicsTest::ball;
    using PhysicsTest::box;
    using PhysicsTest::volume;
};

// The wheels' rays run from y = 1 down to y = 0.1, at x = -2.4 .. 2.4.
constexpr float kWheelX[6] = {-2.4f, -1.4f, -0.4f, 0.6f, 1.6f, 2.4f};

SceneObject& mesh(Engine& e, const char* name, std::vector<Vec3> v, std::vector<int> tri) {
    SceneObject& o = e.createObject(name);
    o.add<MeshCollider>().setMesh(std::move(v), std::move(tri));
    return o;
}

// Six wheels under `car`, at kWheelX along it, alternating sides.
std::vector<WheelCollider*> sixWheels(Engine& e, SceneObject& car) {
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 6; ++i) {
        SceneObject& w = e.createObject("wheel", &car);
        w.transform().setLocalPosition({kWheelX[i], 0, i % 2 ? 0.7f : -0.7f});
        auto& wc = w.add<WheelCollider>();
        wc.setRadius(0.4f);
        wc.setSuspensionDistance(0.5f);
        wheels.push_back(&wc);
    }
    return wheels;
}

// Each wheel's hit against a single ray cast along its ray; the number of
// wheels that stand on something.
int expectHitsOfSingleRays(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, const RigidBody& rb,
                           const char* where) {
    int grounded = 0;
    for (WheelCollider* w : wheels) {
        RaycastHit single;
        const bool hitAlone = world.raycast(w->lastRayOrigin(), w->lastRayDirection(), w->lastRayLength(), single,
                                            kDefaultRaycastLayers, &rb);
        WheelHit hit;
        const bool hitTogether = w->getGroundHit(hit);
        EXPECT_EQ(hitTogether, hitAlone) << where << " x=" << w->lastRayOrigin().x;
        if (!hitAlone || !hitTogether) continue;
        ++grounded;
        EXPECT_LT(glm::length(hit.point - single.point), 1e-5f) << where << " x=" << w->lastRayOrigin().x;
        EXPECT_LT(glm::length(hit.normal - single.normal), 1e-5f) << where << " x=" << w->lastRayOrigin().x;
        EXPECT_EQ(hit.collider.get(), single.collider.get()) << where << " x=" << w->lastRayOrigin().x;
    }
    return grounded;
}

TEST_P(WheelBatch, EveryWheelHitsWhatItsOwnRayHits) {
    const Ground& g = GetParam();
    g.build(*this, engine());
    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({0.05f, 1, 0.1f});
    car.transform().setRotation(quatFromEuler({0, 3, 0}));
    auto& rb = car.add<RigidBody>();
    rb.setKinematic(true);
    const std::vector<WheelCollider*> wheels = sixWheels(engine(), car);
    steps(2);
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, g.name), g.grounded);
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, WheelBatch,
    ::testing::Values(
        Ground{"FlatMesh", 6, [](WheelBatch&, Engine& e) {
                   mesh(e, "road", {{-5, 0.5f, -5}, {5, 0.5f, -5}, {5, 0.5f, 5}, {-5, 0.5f, 5}}, {0, 3, 2, 0, 2, 1});
               }},
        // A ramp of small triangles rising to the right, and its far side
        // seen from below (a mesh is hit from its front only).
        Ground{"TiltedFineMesh", 6, [](WheelBatch&, Engine& e) {
                   std::vector<Vec3> v;
                   std::vector<int> t;
                   for (int z = 0; z <= 8; ++z)
                       for (int x = 0; x <= 12; ++x) v.push_back({-3.0f + 0.5f * x, 0.3f + 0.05f * x, -2.0f + 0.5f * z});
                   for (int z = 0; z < 8; ++z)
                       for (int x = 0; x < 12; ++x) {
                           int a = z * 13 + x, b = a + 1, c = a + 13, d = c + 1;
                           t.insert(t.end(), {a, c, d, a, d, b});
                       }
                   mesh(e, "ramp", v, t);
               }},
        Ground{"MeshFromBelow", 3, [](WheelBatch&, Engine& e) {
                   mesh(e, "under", {{-5, 0.6f, -5}, {0, 0.6f, -5}, {0, 0.6f, 5}, {-5, 0.6f, 5}}, {0, 2, 3, 0, 1, 2});
                   mesh(e, "over", {{0, 0.4f, -5}, {5, 0.4f, -5}, {5, 0.4f, 5}, {0, 0.4f, 5}}, {0, 3, 2, 0, 2, 1});
               }},
        Ground{"Boxes", 5, [](WheelBatch& t, Engine&) {
                   t.box("low", {-1.8f, 0.2f, 0}, {1.6f, 0.6f, 3}, 1, false);
                   SceneObject& turned = t.box("turned", {1.6f, 0.3f, 0}, {2.2f, 0.5f, 3}, 1, false);
                   turned.transform().setRotation(quatFromEuler({0, 0, 12}));
               }},
        Ground{"SpheresAndCapsules", 3, [](WheelBatch& t, Engine& e) {
                   t.ball("ball", {-2.4f, -0.1f, -0.7f}, 0.6f, 1, false);
                   SceneObject& c = e.createObject("pipe");
                   c.transform().setPosition({1.6f, 0.2f, 0});
                   auto& cap = c.add<CapsuleCollider>();
                   cap.setDirection(2);
                   cap.setRadius(0.3f);
                   cap.setHeight(3);
                   SceneObject& d = e.createObject("stub");
                   d.transform().setPosition({0.686f, 0.1f, 0.768f});
                   auto& stub = d.add<CapsuleCollider>();
                   stub.setDirection(0);
                   stub.setRadius(0.3f);
                   stub.setHeight(1);
               }},
        // Two boxes on one kinematic body: a compound, each child its own collider.
        Ground{"CompoundBody", 4, [](WheelBatch&, Engine& e) {
                   SceneObject& cart = e.createObject("cart");
                   cart.transform().setPosition({0, 0.3f, 0});
                   cart.add<RigidBody>().setKinematic(true);
                   SceneObject& a = e.createObject("left", &cart);
                   a.transform().setLocalPosition({-1.9f, 0, 0});
                   a.add<BoxCollider>().setSize({1.4f, 0.4f, 3});
                   SceneObject& b = e.createObject("right", &cart);
                   b.transform().setLocalPosition({1.9f, 0.1f, 0});
                   b.add<BoxCollider>().setSize({1.4f, 0.4f, 3});
               }},
        // Left out: a volume, a collider on the ray-ignoring layer, and a box
        // the ray starts inside; the floor below answers instead.
        Ground{"LeftOut", 6, [](WheelBatch& t, Engine& e) {
                   mesh(e, "road", {{-5, 0.2f, -5}, {5, 0.2f, -5}, {5, 0.2f, 5}, {-5, 0.2f, 5}}, {0, 3, 2, 0, 2, 1});
                   t.volume("zone", {-2, 0.6f, 0}, {2, 0.6f, 3});
                   SceneObject& hidden = t.box("hidden", {0.1f, 0.6f, 0}, {1, 0.4f, 3}, 1, false);
                   hidden.setLayer(kIgnoreRaycastLayer);
                   t.box("around", {2, 1, 0}, {1.4f, 1, 3}, 1, false);
               }},
        Ground{"Nothing", 0, [](WheelBatch&, Engine&) {}}),
    [](const ::testing::TestParamInfo<Ground>& i) { return std::string(i.param.name); });

// The fixed ground found around the wheels is kept for the steps that follow:
// the wheels must still see what single rays see after the car drives on
// within it and out of it, and after the fixed ground under it changes.
TEST_F(PhysicsTest, WheelsKeepSeeingWhatSingleRaysSeeAsTheGroundAroundThemChanges) {
    // A bumpy strip of small triangles along x, with a step of boxes further on.
    std::vector<Vec3> v;
    std::vector<int> t;
    for (int z = 0; z <= 6; ++z)
        for (int x = 0; x <= 120; ++x)
            v.push_back({-10.0f + 0.5f * x, 0.3f + 0.08f * std::sin(1.7f * x + z), -1.5f + 0.5f * z});
    for (int z = 0; z < 6; ++z)
        for (int x = 0; x < 120; ++x) {
            int a = z * 121 + x, b = a + 1, c = a + 121, d = c + 1;
            t.insert(t.end(), {a, c, d, a, d, b});
        }
    engine().createObject("strip").add<MeshCollider>().setMesh(std::move(v), std::move(t));
    SceneObject& kerb = box("kerb", {40, 0.35f, 0}, {6, 0.5f, 3}, 1, false);
    SceneObject& slab = box("slab", {-0.4f, 0.5f, 0}, {1, 0.2f, 3}, 1, false);

    SceneObject& car = engine().createObject("car");
    car.transform().setPosition({0, 1, 0});
    auto& rb = car.add<RigidBody>();
    rb.setKinematic(true);
    const std::vector<WheelCollider*> wheels = sixWheels(engine(), car);
    auto driveTo = [&](Vec3 p) {
        car.transform().setPosition(p);
        steps(1);
    };
    auto hitOf = [&](int i) {
        WheelHit h;
        return wheels[static_cast<size_t>(i)]->getGroundHit(h) ? h.collider.get() : nullptr;
    };
    steps(1);
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "start"), 6);
    // Small moves stay within the ground gathered at the start; then on to
    // the strip's far end and onto the kerb, out of it.
    for (int i = 1; i <= 8; ++i) {
        driveTo({0.23f * i, 1, 0.05f * i});
        EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "near"), 6);
    }
    driveTo({25, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "far"), 6);
    driveTo({40, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "kerb"), 6);
    EXPECT_EQ(hitOf(0), kerb.get<BoxCollider>());

    // Back on the strip: the fixed slab under the middle wheels moved away and
    // back, a post put there, then hidden from rays by its layer.
    driveTo({0, 1, 0});
    EXPECT_EQ(hitOf(2), slab.get<BoxCollider>());
    slab.transform().setPosition({0, 0.5f, 30});
    driveTo({0.1f, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "slab away"), 6);
    EXPECT_NE(hitOf(2), slab.get<BoxCollider>());
    slab.transform().setPosition({-0.4f, 0.5f, 0});
    driveTo({0.2f, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "slab back"), 6);
    EXPECT_EQ(hitOf(2), slab.get<BoxCollider>());
    SceneObject& post = box("post", {1.6f, 0.4f, 0}, {1.0f, 0.2f, 3}, 1, false);
    driveTo({0.25f, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "post added"), 6);
    EXPECT_EQ(hitOf(4), post.get<BoxCollider>());
    post.setLayer(kIgnoreRaycastLayer);
    driveTo({0.3f, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "post hidden"), 6);
    EXPECT_NE(hitOf(4), post.get<BoxCollider>());
    slab.setActive(false);
    driveTo({0.35f, 1, 0});
    EXPECT_EQ(expectHitsOfSingleRays(world(), wheels, rb, "slab gone"), 6);
    EXPECT_NE(hitOf(2), slab.get<BoxCollider>());
}

}  // namespace
}  // namespace sktest
