#include "effects/police_lights.h"

void LensFlayerHandlerScript::describe(sk::TypeBuilder<LensFlayerHandlerScript>& t) {
    t.field("car1BL", &LensFlayerHandlerScript::car1BL).field("car1RL", &LensFlayerHandlerScript::car1RL);
}

void LensFlayerHandlerScript::onFirstFrame() { startSequence(blink()); }

// The blue turn hands over to the red one and back without end; one loop
// keeps that timeline without starting a new sequence every turn. A light
// that is missing ends the blinking.
sk::Sequence LensFlayerHandlerScript::blink() {
    sk::Ref<sk::LensFlare>* const turns[2] = {&car1BL, &car1RL};
    for (;;) {
        for (sk::Ref<sk::LensFlare>* light : turns) {
            (*light)->setEnabled(true);
            co_await sk::waitSeconds(kOn);
            (*light)->setEnabled(false);
            co_await sk::waitSeconds(kGap);
            (*light)->setEnabled(true);
            co_await sk::waitSeconds(kOn);
            (*light)->setEnabled(false);
            co_await sk::waitSeconds(kRest);
        }
    }
}
