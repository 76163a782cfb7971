// A police car's lights: the blue and then the red lens flare blink twice
// each, one after the other, for as long as the object lives. Scaled game
// time, so a paused game holds them as they are.
#pragma once

#include "engine/engine.h"
#include "engine/visual/lens_flare.h"

class LensFlayerHandlerScript : public sk::Behaviour {
    SK_TYPE(LensFlayerHandlerScript, sk::Behaviour)
public:
    sk::Ref<sk::LensFlare> car1BL;  // blue
    sk::Ref<sk::LensFlare> car1RL;  // red

    // One light's turn: on, off, on, off, with these waits after each step.
    static constexpr float kOn = 0.1f;
    static constexpr float kGap = 0.1f;
    static constexpr float kRest = 0.2f;

    static void describe(sk::TypeBuilder<LensFlayerHandlerScript>& t);
    void onFirstFrame() override;

private:
    sk::Sequence blink();
};
