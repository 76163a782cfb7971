// Small one-job scripts: a slow-motion switch, an animation slowdown and a
// button that reveals an object.
#pragma once

#include "engine/engine.h"

// Keeps the scene at half speed: whatever sets the time scale back to 1 is
// turned to 0.5 in the next frame. Other scales (0 for a pause) stay.
class slowmotiontest : public sk::Behaviour {
    SK_TYPE(slowmotiontest, sk::Behaviour)
public:
    static constexpr float kSlowScale = 0.5f;
    void onFirstFrame() override;
    void everyFrame() override;
};

// Slows the object's animator to 0.15 of its speed.
class testanimator : public sk::Behaviour {
    SK_TYPE(testanimator, sk::Behaviour)
public:
    static constexpr float kPlaybackSpeed = 0.15f;
    void onFirstFrame() override;
};

// Its button reveals `path`.
class TestScript : public sk::Behaviour {
    SK_TYPE(TestScript, sk::Behaviour)
public:
    sk::ObjectRef path;

    static void describe(sk::TypeBuilder<TestScript>& t);
    void buttonClicked();
};
