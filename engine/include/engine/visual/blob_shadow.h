// A soft dark patch on the ground under something that moves (vehicles,
// people), cheaper than the sun's shadow map by far: drawn after the opaque
// meshes, `strength` dark at its centre (60 %) fading to nothing at its edge,
// 10 % larger than `size`, the footprint in metres whatever the object's
// scale (x across the object, y along its forward axis). It lies flat at the
// object's origin plus `offset` (a point in the object's own, scaled frame: a
// body whose origin is at its wheels' centres sets y to minus the wheel
// radius) and turns with the object's heading, never its roll or pitch.
#pragma once

#include "engine/component.h"

namespace sk {

class BlobShadow : public Component {
    SK_TYPE(BlobShadow, Component)
public:
    Vec2 size{1, 1};
    Vec3 offset{0};
    float strength = 0.6f;

    static void describe(TypeBuilder<BlobShadow>& t) {
        t.field("size", &BlobShadow::size);
        t.field("offset", &BlobShadow::offset);
        t.field("strength", &BlobShadow::strength);
    }
};

}  // namespace sk
