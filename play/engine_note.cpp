/*
 * Sets an audio source's pitch and volume each frame from the stored bus speed, blending linearly
 * between idle and top values. The source is looked up once on the first frame, and without one
 * the component does nothing.
 */
#include "play/engine_note.h"

#include <algorithm>
#include <cmath>

#include "engine/save_store.h"
#include "state/keys.h"

void EngineNote::describe(sk::TypeBuilder<EngineNote>& t) {
    t.field("idlePitch", &EngineNote::idlePitch, sk::FieldRange::atLeast(0.25, 4))
        .field("topPitch", &EngineNote::topPitch, sk::FieldRange::atLeast(0.25, 4))
        .field("idleVolume", &EngineNote::idleVolume, sk::FieldRange::atLeast(0))
        .field("topVolume", &EngineNote::topVolume, sk::FieldRange::atLeast(0))
        .field("topSpeed", &EngineNote::topSpeed, sk::FieldRange::above(0));
}

void EngineNote::onFirstFrame() { source_ = sk::Ref<sk::AudioSource>(get<sk::AudioSource>()); }

void EngineNote::everyFrame() {
    sk::AudioSource* s = source_.get();
    if (!s) return;
    const float speed = std::fabs(engine().store().getFloat(state::kBusSpeed, 0));
    // The range on topSpeed excludes 0, which keeps this division defined. With the defaults, 12.5
    // m/s gives u = 0.5, hence pitch 1.35 and volume 0.475.
    const float u = std::clamp(speed / topSpeed, 0.0f, 1.0f);
    s->pitch = idlePitch + (topPitch - idlePitch) * u;
    s->volume = idleVolume + (topVolume - idleVolume) * u;
}
