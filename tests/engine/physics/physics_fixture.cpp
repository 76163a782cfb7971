/*
 * Builds the scene objects that physics tests collide, and turns recorded event lists into short
 * strings for assertions and failure messages. The builders place an object before adding its
 * components and return a reference to it, so a test can attach a log or change settings before
 * stepping.
 */
#include "physics_fixture.h"

namespace sktest {

// Folds only adjacent repeats, so order survives: "stay v", "stay v", "leave v" gives "stay v x2,
// leave v".
static std::string fold(const std::vector<std::string>& events) {
    std::string out;
    for (size_t i = 0; i < events.size();) {
        size_t j = i;
        while (j < events.size() && events[j] == events[i]) ++j;
        if (!out.empty()) out += ", ";
        out += events[i];
        if (j - i > 1) out += " x" + std::to_string(j - i);
        i = j;
    }
    return out;
}

std::string EventLog::summary() const { return fold(events); }

std::string EventLog::summaryOf(const std::vector<std::string>& events, const std::string& other) {
    std::vector<std::string> picked;
    // The strict size check keeps the subtraction from wrapping below zero, and the leading space
    // stops "ball" from matching "begin football". Filtering before folding lets runs join across
    // other objects' events.
    for (auto& e : events)
        if (e.size() > other.size() && e.compare(e.size() - other.size() - 1, std::string::npos, " " + other) == 0)
            picked.push_back(e);
    return fold(picked);
}

sk::SceneObject& PhysicsTest::floor(float y, float half) {
    sk::SceneObject& o = engine().createObject("floor");
    o.transform().setPosition({0, y, 0});
    float s = half;
    // Both triangles are wound so that their edge cross product points to +y, the front side.
    o.add<sk::MeshCollider>().setMesh({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 3, 2, 0, 2, 1});
    return o;
}

sk::SceneObject& PhysicsTest::box(const std::string& name, sk::Vec3 pos, sk::Vec3 size, float mass, bool body) {
    sk::SceneObject& o = engine().createObject(name);
    o.transform().setPosition(pos);
    // Without a body, mass is ignored and the collider stays fixed.
    if (body) o.add<sk::RigidBody>().setMass(mass);
    o.add<sk::BoxCollider>().setSize(size);
    return o;
}

sk::SceneObject& PhysicsTest::ball(const std::string& name, sk::Vec3 pos, float radius, float mass, bool body) {
    sk::SceneObject& o = engine().createObject(name);
    o.transform().setPosition(pos);
    if (body) o.add<sk::RigidBody>().setMass(mass);
    o.add<sk::SphereCollider>().setRadius(radius);
    return o;
}

sk::SceneObject& PhysicsTest::volume(const std::string& name, sk::Vec3 pos, sk::Vec3 size) {
    return triggerBox(engine(), name, pos, size);
}

}  // namespace sktest
