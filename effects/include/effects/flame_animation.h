// A flame on an on-screen image: four sprites shown `time` seconds each, then
// the image hidden for `time`, over and over (scaled game time).
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class FlameAnimation : public sk::Behaviour {
    SK_TYPE(FlameAnimation, sk::Behaviour)
public:
    std::string flame1, flame2, flame3, flame4;  // sprites, in playing order
    sk::Ref<sk::Image> Flame;
    float time = 0;  // seconds per step; set on the first frame

    static constexpr float kStepTime = 0.03f;

    static void describe(sk::TypeBuilder<FlameAnimation>& t);
    void onFirstFrame() override;

private:
    sk::Sequence play();
    void show(const std::string& sprite);
};
