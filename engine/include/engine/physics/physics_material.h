// Surfaces: friction and bounce. A collider names a material; the vehicle also
// uses the material of the collider under a wheel as the key of its ground
// surface table, so materials compare by identity (the same component), and a
// collider without one has none.
#pragma once

#include "engine/component.h"

namespace sk {

class PhysicsMaterial final : public Component {
    SK_TYPE(PhysicsMaterial, Component)
public:
    // Coulomb friction coefficient of the surface, 0 = ice.
    float friction = 0.6f;
    // Fraction of the approach speed given back on impact, 0 to 1.
    float bounciness = 0.0f;

    static void describe(TypeBuilder<PhysicsMaterial>& t) {
        t.field("friction", &PhysicsMaterial::friction, FieldRange::atLeast(0));
        t.field("bounciness", &PhysicsMaterial::bounciness, FieldRange::atLeast(0, 1));
    }
};

// What a collider without a material uses.
inline constexpr float kDefaultFriction = 0.6f;
inline constexpr float kDefaultBounciness = 0.0f;

// The one rule for two touching surfaces: friction is the geometric mean of the
// two (ice stays ice whatever it touches), bounce is the larger of the two (a
// rubber ball bounces off a dead wall). Negative inputs count as 0.
float combineFriction(float a, float b);
float combineBounciness(float a, float b);

}  // namespace sk
