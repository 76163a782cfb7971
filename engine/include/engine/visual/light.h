// Lights: a sun (directional, lighting along the object's forward) or a point
// light of limited range. A disabled light lights nothing.
#pragma once

#include "engine/component.h"

namespace sk {

enum class LightKind : int { Directional, Point };
template <>
inline constexpr int enumCount<LightKind> = 2;

class Light : public Component {
    SK_TYPE(Light, Component)
public:
    LightKind kind = LightKind::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;  // point lights: metres to where the light has faded out
    bool shadows = false;

    static void describe(TypeBuilder<Light>& t) {
        t.field("kind", &Light::kind);
        t.field("color", &Light::color);
        t.field("intensity", &Light::intensity, FieldRange::atLeast(0));
        t.field("range", &Light::range, FieldRange::atLeast(0));
        t.field("shadows", &Light::shadows);
    }

    bool isLit() const { return isActiveAndEnabled(); }
};

}  // namespace sk
