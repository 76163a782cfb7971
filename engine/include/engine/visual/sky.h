// The sky: the material drawn behind everything (its "_Rotation" float, in
// degrees about the vertical, turns it) and the ambient light of the scene.
// The first enabled sky in scene order is the one drawn.
#pragma once

#include "engine/component.h"
#include "engine/visual/material.h"

namespace sk {

inline constexpr std::string_view kSkyRotationProperty = "_Rotation";

class Sky : public Component {
    SK_TYPE(Sky, Component)
public:
    Color ambientColor{0.2f, 0.2f, 0.2f, 1};
    float ambientIntensity = 1;

    static void describe(TypeBuilder<Sky>& t) {
        t.field("material", &Sky::material_);
        t.field("ambientColor", &Sky::ambientColor);
        t.field("ambientIntensity", &Sky::ambientIntensity);
    }

    // The sky's material, shared: writing it changes the scene's sky asset. A
    // sky given no material (or a name the scene lacks) gets a fresh one, so
    // that scripts turning it always have something to turn.
    Material& material();
    void setMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
    // Degrees; reads and writes the material's "_Rotation".
    float rotation() { return material().getFloat(kSkyRotationProperty); }
    void setRotation(float degrees) { material().setFloat(kSkyRotationProperty, degrees); }

    // Binds the named material if the scene has it already; otherwise the
    // first use looks again (and reports a name the scene lacks).
    void onCreate() override;

private:
    MaterialRef material_;
};

// The sky drawn now: the first enabled sky on an object active in the
// hierarchy, in scene order; null if there is none.
Sky* activeSky(const Engine& engine);

}  // namespace sk
