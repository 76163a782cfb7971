/*
 * Small independent scripts that change the time scale, an animator's speed or an object's active
 * state.
 */
#include "effects/small_scripts.h"

#include "engine/anim/animator.h"

// Starting from exactly 1 lets everyFrame's equality test match, so even a scale of 0 found here
// ends up at 0.5.
void slowmotiontest::onFirstFrame() { engine().setTimeScale(1); }

void slowmotiontest::everyFrame() {
    if (engine().timeScale() == 1) engine().setTimeScale(kSlowScale);
}

void testanimator::onFirstFrame() { require<sk::Animator>().speed = kPlaybackSpeed; }

void TestScript::describe(sk::TypeBuilder<TestScript>& t) {
    t.field("path", &TestScript::path);
    t.op("buttonClicked", &TestScript::buttonClicked);
}

void TestScript::buttonClicked() { path->setActive(true); }
