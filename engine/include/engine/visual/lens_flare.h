// Lens flares: a glow drawn over the view where a light source sits (police
// lights, a bus's back lights). The enabled flag switches it, which is how
// scripts make them blink; fadeSpeed is how fast the window layer fades it in
// and out as it is switched or hidden behind something.
#pragma once

#include <string>

#include "engine/component.h"

namespace sk {

class LensFlare : public Component {
    SK_TYPE(LensFlare, Component)
public:
    std::string flare;  // the flare's image asset
    Color color{1, 1, 1, 1};
    float brightness = 1;
    float fadeSpeed = 3;

    static void describe(TypeBuilder<LensFlare>& t) {
        t.field("flare", &LensFlare::flare);
        t.field("color", &LensFlare::color);
        t.field("brightness", &LensFlare::brightness);
        t.field("fadeSpeed", &LensFlare::fadeSpeed);
    }

    bool isShown() const { return isActiveAndEnabled(); }
};

}  // namespace sk
