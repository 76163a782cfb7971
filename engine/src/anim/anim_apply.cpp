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

// Where the clock left the cursor's span: the first key after t, or the one
// after that. Anything else searches.
[[gnu::noinline]] uint32_t keyAfterMoved(const float* times, uint32_t n, float t, uint32_t& cursor) {
    const uint32_t c = cursor;
    if (c < n && times[c] <= t && (c + 1 == n || t < times[c + 1])) return cursor = c + 1;
    return cursor = static_cast<uint32_t>(std::upper_bound(times, times + n, t) - times);
}

// The first key after time t (n past the last), starting from where the last
// sample found it.
inline uint32_t keyAfter(const float* times, uint32_t n, float t, uint32_t& cursor) {
    const uint32_t c = cursor;
    if (c <= n && (c == 0 || times[c - 1] <= t) && (c == n || t < times[c])) return c;
    return keyAfterMoved(times, n, t, cursor);
}

// Where a track stands at a time: on key `a` (b null), or between keys a and
// b, u of the way. When the value is key `a` as it stands (a single key,
// before the first or past the last, a stepped key, or two equal keys), [from,
// to) is the span of times that keeps it; otherwise the range is empty.
struct Span {
    const float* a;
    const float* b;
    float u;
    float from, to;
};

constexpr float kAlways = RtTrack::kNeverHeld;

inline Span spanAt(const detail::AnimRuntime& rt, RtTrack& tr, float t) {
    const float* values = rt.values.data() + tr.firstValue;
    if (tr.constant) return {values, nullptr, 0, -kAlways, kAlways};
    const float* times = rt.times.data() + tr.firstKey;
    const uint32_t n = tr.keyCount;
    const uint32_t w = tr.width;
    const uint32_t after = keyAfter(times, n, t, tr.cursor);
    if (after == 0) return {values, nullptr, 0, -kAlways, times[0]};
    const float* a = values + (after - 1) * w;
    if (after == n) return {a, nullptr, 0, times[after - 1], kAlways};
    if (tr.stepped || rt.holds[tr.firstKey + after - 1]) return {a, nullptr, 0, times[after - 1], times[after]};
    const float span = times[after] - times[after - 1];
    return {a, a + w, span > 0 ? (t - times[after - 1]) / span : 1.0f, kAlways, -kAlways};
}

// The track's value at time t into out[0..width).
void sample(const detail::AnimRuntime& rt, RtTrack& tr, float t, float* out) {
    const Span s = spanAt(rt, tr, t);
    for (uint32_t i = 0; i < tr.width; ++i) out[i] = s.b ? s.a[i] + (s.b[i] - s.a[i]) * s.u : s.a[i];
}

inline Vec3 valueVec3(const Span& s) {
    const Vec3 a(s.a[0], s.a[1], s.a[2]);
    return s.b ? a + (Vec3(s.b[0], s.b[1], s.b[2]) - a) * s.u : a;
}

// A clock inside the held range the track last saw, on a transform nobody
// wrote since: the value is there already.
inline bool unchanged(const RtTrack& tr, float t, const Transform& tf) {
    return t >= tr.heldFrom && t < tr.heldTo && tf.version() == tr.seenVersion;
}

inline void noteSeen(RtTrack& tr, const Span& s, const Transform& tf) {
    tr.heldFrom = s.from;
    tr.heldTo = s.to;
    tr.seenVersion = tf.version();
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
        Transform& tf = o->transform();
        switch (tr.prop) {
            case AnimProp::Position: {
                if (unchanged(tr, time_, tf)) continue;
                const Span s = spanAt(rt, tr, time_);
                const Vec3 p = valueVec3(s);
                if (tf.localPosition() != p) tf.setLocalPosition(p);
                noteSeen(tr, s, tf);
                continue;
            }
            case AnimProp::Scale: {
                if (unchanged(tr, time_, tf)) continue;
                const Span s = spanAt(rt, tr, time_);
                const Vec3 sc = valueVec3(s);
                if (tf.localScale() != sc) tf.setLocalScale(sc);
                noteSeen(tr, s, tf);
                continue;
            }
            case AnimProp::Rotation: {
                // Keys are stored normalised (anim_rotation.h), so a held pose
                // compares equal and writes nothing.
                if (unchanged(tr, time_, tf)) continue;
                const Span s = spanAt(rt, tr, time_);
                const Quat q = s.b ? detail::blendRotation(s.a, s.b, s.u) : Quat(s.a[3], s.a[0], s.a[1], s.a[2]);
                if (tf.localRotation() != q) tf.setLocalRotationUnit(q);
                noteSeen(tr, s, tf);
                continue;
            }
            default:
                break;
        }
        sample(rt, tr, time_, v);
        switch (tr.prop) {
            case AnimProp::Position:
            case AnimProp::Scale:
            case AnimProp::Rotation:
                break;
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
                Material* own = r->ownMaterial();
                Material& m = own ? *own : r->material();
                const Color c{v[0], v[1], v[2], tr.width == 4 ? v[3] : 1.0f};
                switch (tr.colorSlot) {
                    case RtTrack::ColorSlot::Base:
                        if (m.color() != c) m.setColor(c);
                        break;
                    case RtTrack::ColorSlot::Emission:
                        if (m.emissionColor() != c) m.setEmissionColor(c);
                        break;
                    case RtTrack::ColorSlot::Named: {
                        const std::string& name = rt.names[tr.name];
                        if (m.getColor(name) != c) m.setColor(name, c);
                        break;
                    }
                }
                break;
            }
            case AnimProp::Float: {
                MeshRenderer* r = target.renderer.get();
                if (!r) break;
                Material& m = r->material();
                const std::string& name = rt.names[tr.name];
                if (!m.hasProperty(name) || m.getFloat(name) != v[0]) m.setFloat(name, v[0]);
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
