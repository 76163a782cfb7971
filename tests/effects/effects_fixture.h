// A test world with the engine's and the effects' types, stepping frames of a
// chosen length.
#pragma once

#include <gtest/gtest.h>

#include "effects/register.h"
#include "engine/registry.h"
#include "test_world.h"

namespace fxtest {

class EffectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sk::registerEngineTypes();
        effects::registerEffectsTypes();
    }
    sk::Engine& e() { return world_.engine(); }
    sk::SceneObject& object(const char* name, sk::SceneObject* parent = nullptr) {
        return e().createObject(name, parent);
    }
    void frames(int n, float dt = 1.0f / 60.0f) { e().runFrames(n, dt); }
    // Frames of dt until the game clock reaches t.
    void until(double t, float dt = 1.0f / 60.0f) {
        while (e().time().time + 1e-9 < t) e().frame(dt);
    }
    sktest::TestWorld world_;
};

}  // namespace fxtest
