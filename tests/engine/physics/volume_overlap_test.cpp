// Volumes overlap by the true shapes: a body a centimetre inside a volume's
// surface enters it, a centimetre outside does not, for every pair of shapes
// and for faces, edges, corners and caps.
#include <cmath>

#include "physics_fixture.h"

using namespace sk;

namespace sktest {
namespace {

struct Shape {
    enum Kind { Box, Sphere, Capsule } kind;
    Vec3 size{1};     // box
    float radius = 0.5f;
    float height = 2;  // capsule, end to end
    int axis = 1;      // capsule
    Vec3 turn{0};      // Euler degrees
};

struct Pair {
    const char* name;
    Shape volume;  // at the origin
    Shape body;
    Vec3 touching;  // where the body just touches the volume
    Vec3 outward;   // unit: moving the body along it separates them
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.name; }

void addShape(SceneObject& o, const Shape& s, bool trigger) {
    o.transform().setRotation(quatFromEuler(s.turn));
    Collider* c = nullptr;
    switch (s.kind) {
        case Shape::Box: {
            auto& b = o.add<BoxCollider>();
            b.setSize(s.size);
            c = &b;
            break;
        }
        case Shape::Sphere: {
            auto& b = o.add<SphereCollider>();
            b.setRadius(s.radius);
            c = &b;
            break;
        }
        case Shape::Capsule: {
            auto& b = o.add<CapsuleCollider>();
            b.setRadius(s.radius);
            b.setHeight(s.height);
            b.setDirection(s.axis);
            c = &b;
            break;
        }
    }
    c->setTrigger(trigger);
}

class VolumeOverlap : public PhysicsTest, public ::testing::WithParamInterface<Pair> {};

TEST_P(VolumeOverlap, EntersOneCentimetreInsideAndNotOneOutside) {
    const Pair& p = GetParam();
    SceneObject& v = engine().createObject("volume");
    addShape(v, p.volume, true);
    auto& log = v.add<EventLog>();
    for (float gap : {-0.01f, 0.01f}) {
        SceneObject& b = engine().createObject(gap < 0 ? "inside" : "outside");
        b.transform().setPosition(p.touching + p.outward * gap);
        b.add<RigidBody>().setKinematic(true);
        addShape(b, p.body, false);
    }
    steps(2);
    EXPECT_EQ(log.count("enter inside"), 1) << log.summary();
    EXPECT_EQ(log.count("enter outside"), 0) << log.summary();
}

constexpr float kR2 = 0.70710678f;  // 1 / sqrt 2
const float kR3 = 1.0f / std::sqrt(3.0f);
const Shape kCube{Shape::Box, Vec3(2)};
const Shape kSmallCube{Shape::Box, Vec3(1)};

INSTANTIATE_TEST_SUITE_P(
    Shapes, VolumeOverlap,
    ::testing::Values(
        Pair{"BoxFaces", kCube, kSmallCube, {1.5f, 0.2f, -0.3f}, {1, 0, 0}},
        Pair{"BoxCornerOnFace", kCube, Shape{Shape::Box, Vec3(1), 0.5f, 2, 1, {0, 45, 0}}, {1 + kR2, 0, 0}, {1, 0, 0}},
        // The volume's edge along z meets the body's edge along y at (sqrt 2, 0, 0).
        Pair{"BoxEdges", Shape{Shape::Box, Vec3(2), 0.5f, 2, 1, {0, 0, 45}}, Shape{Shape::Box, Vec3(1), 0.5f, 2, 1, {0, 45, 0}},
             {2 * kR2 + kR2, 0, 0}, {1, 0, 0}},
        Pair{"SphereOnBoxFace", kCube, Shape{Shape::Sphere}, {0.3f, 1.5f, 0.2f}, {0, 1, 0}},
        Pair{"SphereOnBoxCorner", kCube, Shape{Shape::Sphere}, Vec3(1) + Vec3(0.5f * kR3), Vec3(kR3)},
        Pair{"Spheres", Shape{Shape::Sphere, Vec3(1), 1}, Shape{Shape::Sphere}, {0, 0, 1.5f}, {0, 0, 1}},
        Pair{"SphereOnCapsuleSide", Shape{Shape::Capsule, Vec3(1), 0.3f}, Shape{Shape::Sphere}, {0.8f, 0.4f, 0}, {1, 0, 0}},
        Pair{"SphereOnCapsuleCap", Shape{Shape::Capsule, Vec3(1), 0.3f}, Shape{Shape::Sphere}, {0, 1.5f, 0}, {0, 1, 0}},
        Pair{"CapsulesCrossing", Shape{Shape::Capsule, Vec3(1), 0.3f, 2, 0}, Shape{Shape::Capsule, Vec3(1), 0.3f, 2, 2},
             {0.2f, 0.6f, 0.1f}, {0, 1, 0}},
        Pair{"CapsuleCapOnBox", kCube, Shape{Shape::Capsule, Vec3(1), 0.3f}, {0.4f, 2, -0.4f}, {0, 1, 0}},
        Pair{"CapsuleAlongBoxEdge", kCube, Shape{Shape::Capsule, Vec3(1), 0.3f, 1.6f, 2},
             Vec3(1 + 0.3f * kR2, 1 + 0.3f * kR2, 0), Vec3(kR2, kR2, 0)},
        Pair{"BoxOnCapsuleSide", Shape{Shape::Capsule, Vec3(1), 0.3f}, kSmallCube, {0.8f, 0.1f, 0}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<Pair>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sktest
