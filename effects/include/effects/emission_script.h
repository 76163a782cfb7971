// Glowing materials. EmissionScript keeps its own object's material (its own
// copy, so nothing else that shares the material changes) at a steady yellow
// glow. EmissionScriptRoad fades a shared material's glow between yellow and
// magenta, switching its target every second, so every road piece that uses
// the material glows in step.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/visual/material.h"
#include "engine/visual/mesh_renderer.h"

namespace effects {
inline constexpr sk::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr sk::Color kMagenta{1, 0, 1, 1};
}  // namespace effects

class EmissionScript : public sk::Behaviour {
    SK_TYPE(EmissionScript, sk::Behaviour)
public:
    // Replaced every frame by the own copy of the object's renderer's material.
    sk::MaterialRef BallMat;
    // A triangle wave between 0 and 1 with a period of 2 s of game time. The
    // glow does not follow it: it stays the steady yellow.
    float colorVal = 0;

    static void describe(sk::TypeBuilder<EmissionScript>& t);
    void everyFrame() override;

private:
    // The renderer require() found last, while it stands on this object.
    sk::Ref<sk::MeshRenderer> renderer_;
};

class EmissionScriptRoad : public sk::Behaviour {
    SK_TYPE(EmissionScriptRoad, sk::Behaviour)
public:
    sk::MaterialRef BallMat;              // shared by every object drawn with it
    sk::Color roadcolor{0, 0, 0, 0};      // the colour now; glows at twice this
    sk::Color targetcolor{0, 0, 0, 0};    // where roadcolor is heading
    int32_t counter = 0;                  // target switches so far

    static void describe(sk::TypeBuilder<EmissionScriptRoad>& t);
    void onCreate() override;
    void onFirstFrame() override;
    void everyFrame() override;

private:
    sk::Sequence switchTargets();
};
