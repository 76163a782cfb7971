// A small world for movers: an engine, fixed floors and volumes, and a
// behaviour that records the physics events its object receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/motion/path_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "test_world.h"

namespace sktest {

// Records "enter other", "stay other", "leave other", "begin other".
class Recorder : public sk::Behaviour {
    SK_TYPE(Recorder, sk::Behaviour)
public:
    std::vector<std::string> events;
    void triggerEnter(sk::Collider& o) override { events.push_back("enter " + o.object().name()); }
    void triggerStay(sk::Collider& o) override { events.push_back("stay " + o.object().name()); }
    void triggerLeave(sk::Collider& o) override { events.push_back("leave " + o.object().name()); }
    void collisionBegin(const sk::Collision& c) override { events.push_back("begin " + c.collider->object().name()); }
    int count(const std::string& e) const;
    // Consecutive repeats folded: "enter car, stay car x9, leave car".
    std::string summary() const;
};

class MotionTest : public ::testing::Test {
protected:
    TestWorld tw;
    sk::Engine& engine() { return tw.engine(); }
    sk::PhysicsWorld& world() { return sk::physicsWorld(engine()); }

    // An object carrying a disabled PathMover along `points` at `speed`.
    sk::PathMover& mover(const std::string& name, std::vector<sk::Vec3> points, float speed);
    // A fixed triangle-mesh quad; its front side is the one (b - a) x (c - a)
    // points to (corners -x-z, -x+z, +x+z, +x-z face up).
    sk::SceneObject& quad(const std::string& name, sk::Vec3 a, sk::Vec3 b, sk::Vec3 c, sk::Vec3 d);
    sk::SceneObject& volume(const std::string& name, sk::Vec3 pos, sk::Vec3 size);
    // Physics steps of 0.02 s, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine().frame(sk::Time::kFixedStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / sk::Time::kFixedStep + 0.5f)); }
};

// Distance in the horizontal plane, for checks that ignore height.
inline float flatDistance(sk::Vec3 a, sk::Vec3 b) { return glm::length(sk::Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace sktest
