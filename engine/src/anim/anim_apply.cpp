// Sampling the current clip's tracks and writing them to their targets. A value
// that did not change is not written, so a held pose bumps no transform or
// material version (the physics layer and the window layer watch those).
#include <algorithm>

#include "anim/anim_rotation.h"
#include "anim/anim_runtime.h"
#include "engine/engine.h"

namespace sk {

namespace {

using detail::AnimProp;
using detail::RtTrack;

// The first key after time t (n past the last), starting from where the last
// sample found it.
uint32_t keyAfter(const float* times, uint32_t n, float t, uint32_t& cursor) {
    const uint32_t c = cursor;
    if (c <= n && (c == 0 || times[c - 1] <= t) && (c == n || t < times[c])) return c;
    if (c < n && times[c] <= t && (c + 1 == n || t < times[c + 1])) return cursor = c + 1;
    return cursor = static_cast<uint32_t>(std::upper_bound(times, times + n, t) - times);
}

// The track's value at time t into out[0..width).
void sample(const detail::AnimRuntime& rt, RtTrack& tr, float t, float* out) {
    const float* times = rt.times.data() + tr.firstKey;
    const float* values = rt.values.data() + tr.firstValue;
    const uint32_t n = tr.keyCount;
    const uint32_t w = tr.width;
    const uint32_t after = tr.constant ? 0 : keyAfter(times, n, t, tr.cursor);
    if (after == 0 || after == n || tr.stepped) {
        const float* v = values + (after == 0 ? 0 : after - 1) * w;
        for (uint32_t i = 0; i < w; ++i) out[i] = v[i];
        return;
    }
    const uint32_t a = after - 1;
    const float span = times[after] - times[a];
    const float u = span > 0 ? (t - times[a]) / span : 1.0f;
    const float* va = values + a * w;
    const float* vb = values + after * w;
    if (tr.prop == AnimProp::Rotation) {
        const Quat q = detail::blendRotation(va, vb, u);
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    for (uint32_t i = 0; i < w; ++i) out[i] = va[i] + (vb[i] - va[i]) * u;
}

}  // namespace

void Animator::applyTracks() {
    detail::AnimRuntime& rt = *rt_;
    const detail::RtClip& clip = rt.clips[static_cast<size_t>(rt.states[static_cast<size_t>(state_)].clip)];
    const uint32_t epoch = epoch_;
    float v[4] = {0, 0, 0, 0};
    for (uint32_t k = 0; k < clip.trackCount; ++k) {
        RtTrack& tr = rt.tracks[clip.firstTrack + k];
        detail::RtTarget& target = rt.targets[tr.target];
        SceneObject* o = target.object.get();
        if (!o) continue;
        sample(rt, tr, time_, v);
        Transform& tf = o->transform();
        switch (tr.prop) {
            case AnimProp::Position: {
                Vec3 p(v[0], v[1], v[2]);
                if (tf.localPosition() != p) tf.setLocalPosition(p);
                break;
            }
            case AnimProp::Scale: {
                Vec3 s(v[0], v[1], v[2]);
                if (tf.localScale() != s) tf.setLocalScale(s);
                break;
            }
            case AnimProp::Rotation: {
                // Already normalised (anim_rotation.h), so a held pose compares equal.
                const Quat q(v[3], v[0], v[1], v[2]);
                if (tf.localRotation() != q) tf.setLocalRotation(q);
                break;
            }
            case AnimProp::Active: {
                const bool on = v[0] >= 0.5f;
                if (o->activeSelf() == on) break;
                // Runs hooks at once, which may switch this animator off.
                o->setActive(on);
                if (epoch_ != epoch || listIndex_ < 0) return;
                break;
            }
            case AnimProp::Color: {
                MeshRenderer* r = target.renderer.get();
                if (!r) break;
                Material& m = r->material();
                Color c{v[0], v[1], v[2], tr.width == 4 ? v[3] : 1.0f};
                if (m.getColor(tr.name) != c) m.setColor(tr.name, c);
                break;
            }
            case AnimProp::Float: {
                MeshRenderer* r = target.renderer.get();
                if (!r) break;
                Material& m = r->material();
                if (!m.hasProperty(tr.name) || m.getFloat(tr.name) != v[0]) m.setFloat(tr.name, v[0]);
                break;
            }
            case AnimProp::Sprite: {
                Image* im = target.image.get();
                if (!im) break;
                const auto& sprites = clips.at(tr.clip).tracks.at(tr.index).sprites;
                const size_t i = std::min(static_cast<size_t>(std::max(v[0], 0.0f) + 0.5f), sprites.size() - 1);
                if (im->sprite != sprites.at(i)) im->sprite = sprites.at(i);
                break;
            }
            case AnimProp::Fill: {
                Image* im = target.image.get();
                if (im && im->fillAmount() != v[0]) im->setFillAmount(v[0]);
                break;
            }
        }
    }
}

}  // namespace sk
