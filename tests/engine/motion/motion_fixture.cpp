/*
 * Builds movers, mesh quads and trigger boxes for the motion tests, and turns a Recorder's event
 * list into counts and a folded summary. A mover is handed out disabled so a test can finish
 * setting it up; enabling it is what starts the walk.
 */
#include "motion_fixture.h"

namespace sktest {

int Recorder::count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
}

std::string Recorder::summary() const {
    std::string out;
    // i is the start of a run and j the first event past it, so {a, b, b} gives "a, b x2".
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

sk::PathMover& MotionTest::mover(const std::string& name, std::vector<sk::Vec3> points, float speed) {
    sk::SceneObject& o = engine().createObject(name);
    auto& m = o.add<sk::PathMover>();
    m.setEnabled(false);
    m.points = std::move(points);
    m.speed = speed;
    return m;
}

sk::SceneObject& MotionTest::quad(const std::string& name, sk::Vec3 a, sk::Vec3 b, sk::Vec3 c, sk::Vec3 d) {
    sk::SceneObject& o = engine().createObject(name);
    o.add<sk::MeshCollider>().setMesh({a, b, c, d}, {0, 1, 2, 0, 2, 3});
    return o;
}

sk::SceneObject& MotionTest::volume(const std::string& name, sk::Vec3 pos, sk::Vec3 size) {
    return triggerBox(engine(), name, pos, size);
}

}  // namespace sktest
