// A small physics test world: an engine, a floor, and helpers that build boxes,
// balls and volumes and step the world in physics steps of 0.02 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "test_world.h"

namespace sktest {

// Records the physics events its object receives, as "enter other", "stay
// other", "leave other", "begin other", "cstay other".
class EventLog : public sk::Behaviour {
    SK_TYPE(EventLog, sk::Behaviour)
public:
    std::vector<std::string> events;
    std::vector<std::string> enterTags;
    std::vector<sk::Collision> begins;  // pointers inside are stale after the hook
    std::vector<sk::ContactPoint> firstContacts;
    // Where the events also go, for logs that must outlive their object.
    std::vector<std::string>* sink = nullptr;

    void triggerEnter(sk::Collider& o) override {
        note("enter " + o.object().name());
        enterTags.push_back(o.object().tag());
    }
    void triggerStay(sk::Collider& o) override { note("stay " + o.object().name()); }
    void triggerLeave(sk::Collider& o) override { note("leave " + o.object().name()); }
    void collisionBegin(const sk::Collision& c) override {
        note("begin " + c.collider->object().name());
        begins.push_back(c);
        firstContacts.push_back(c.contactCount > 0 ? c.contacts[0] : sk::ContactPoint{});
    }
    void collisionStay(const sk::Collision& c) override { note("cstay " + c.collider->object().name()); }

    void note(const std::string& e) {
        events.push_back(e);
        if (sink) sink->push_back(e);
    }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
    // The events with consecutive repeats folded: "enter v", "stay v x3", "leave v".
    std::string summary() const;
    // The same, for the events that name `other` only.
    std::string summaryOf(const std::string& other) const { return summaryOf(events, other); }
    static std::string summaryOf(const std::vector<std::string>& events, const std::string& other);
};

class PhysicsTest : public ::testing::Test {
protected:
    TestWorld tw;
    sk::Engine& engine() { return tw.engine(); }
    sk::PhysicsWorld& world() { return sk::physicsWorld(engine()); }

    // A fixed triangle-mesh floor at height y, 2*half wide, front side up.
    sk::SceneObject& floor(float y = 0, float half = 50);
    sk::SceneObject& box(const std::string& name, sk::Vec3 pos, sk::Vec3 size, float mass, bool body = true);
    sk::SceneObject& ball(const std::string& name, sk::Vec3 pos, float radius, float mass, bool body = true);
    sk::SceneObject& volume(const std::string& name, sk::Vec3 pos, sk::Vec3 size);
    // Physics steps of 0.02 s, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine().frame(sk::Time::kFixedStep);
    }
    void seconds(float s) { steps(static_cast<int>(s / sk::Time::kFixedStep + 0.5f)); }
};

}  // namespace sktest
