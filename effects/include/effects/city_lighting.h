// The city's light for the environment chosen in the menus (1 day, 2 dusk,
// 3 night): on its first frame it sets the sun's direction, colour and
// strength, the sky's tint (which the fog takes as its colour) and ambient,
// and lights the street lamps and the windows at dusk and at night.
//
// Lamps and windows are model materials, shared by every copy of a model in
// every scene for as long as the game runs, so the glow it gives them is
// taken off again when the city goes: the next scene finds them as it would
// without the city.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/visual/light.h"
#include "engine/visual/material.h"
#include "engine/visual/sky.h"

namespace effects {

struct CityLook {
    sk::Vec3 sunEuler;       // the sun's rotation, degrees (it lights along its forward)
    sk::Color sunColor;
    float sunIntensity;      // 0: the sun is switched off
    sk::Color skyTint;       // the sky material's colour: zenith and horizon (the fog) follow it
    sk::Color ambientColor;
    float ambientIntensity;
    sk::Color lampGlow;      // the lamps' emission
    sk::Color windowGlow;    // the windows' emission
};

// The look of environment 1, 2 or 3; anything else is day.
const CityLook& cityLook(int32_t environment);

}  // namespace effects

class CityLighting : public sk::Behaviour {
    SK_TYPE(CityLighting, sk::Behaviour)
public:
    sk::Ref<sk::Light> sun;
    sk::Ref<sk::Sky> sky;
    sk::ObjectRef lampsUnder;               // every material named lampMaterial below it glows
    std::string lampMaterial = "LampGlow";
    sk::Array<sk::ObjectRef> windowsUnder;  // every material named windowMaterial below these glows
    std::string windowMaterial = "Glass";
    // A scene that is always at one time of day (a night-only level, a
    // preview) sets 1, 2 or 3 here; 0 takes the menus' choice.
    int32_t fixedEnvironment = 0;
    int32_t environment = 0;                // the environment applied; 0 until the first frame

    static void describe(sk::TypeBuilder<CityLighting>& t);
    void onFirstFrame() override;
    void onDestroy() override;

    // Applies an environment now (the first frame applies the chosen one).
    void apply(int32_t env);
    size_t lampMaterialCount() const { return lamps_.size(); }
    size_t windowMaterialCount() const { return windows_.size(); }

private:
    struct Lit {
        std::shared_ptr<sk::Material> material;
        sk::Color before;
    };
    void collect();
    bool collected_ = false;
    std::vector<Lit> lamps_;
    std::vector<Lit> windows_;
};
