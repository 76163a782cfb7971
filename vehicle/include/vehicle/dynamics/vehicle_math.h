// Small arithmetic helpers of the vehicle sources. Their clamps never fail on
// reversed or odd limits (a negative grip gives lo > hi): below lo gives lo,
// else above hi gives hi, so the result is always one of the three values.
#pragma once

#include <cfloat>
#include <cmath>

#include "engine/math.h"
#include "engine/scene_object.h"

namespace vehicle::detail {

inline float clampf(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

// NaN gives 0.
inline float clamp01f(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// +1 for x >= 0, -1 otherwise.
inline float signf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// std::fmod(a, turn) for turn > 0, without the call while a is within two
// turns either way: fmod is exact, and so is the one subtraction it then
// comes to. (-turn itself comes to -0, which the addition would not give.)
inline float fmodTurn(float a, float turn) {
    if (a >= 0 ? a < turn : a > -turn) return a;
    if (a >= 0 ? a < 2 * turn : a > -2 * turn && a < -turn) return a >= 0 ? a - turn : a + turn;
    return std::fmod(a, turn);
}

// v without its part along n (unchanged for a degenerate n).
inline sk::Vec3 projectOnPlane(const sk::Vec3& v, const sk::Vec3& n) {
    const float nn = glm::dot(n, n);
    if (nn < FLT_MIN) return v;
    return v - n * (glm::dot(v, n) / nn);
}

// Degrees between two vectors; 0 when either is (nearly) zero.
inline float angleDegrees(const sk::Vec3& a, const sk::Vec3& b) {
    const float lp = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lp < 1e-15f) return 0.0f;
    return std::acos(clampf(glm::dot(a, b) / lp, -1.0f, 1.0f)) * sk::kRad2Deg;
}

// a moved towards b by the fraction t, held to [0, 1].
inline sk::Vec3 lerpTowards(const sk::Vec3& a, const sk::Vec3& b, float t) { return a + (b - a) * clamp01f(t); }

// World pose reads by quaternions: the transform's own point reads go through
// 4x4 matrices (and an inverse), several times dearer, for the same result on
// the unsheared wheel and bus hierarchies.
inline sk::Vec3 worldPosition(const sk::Transform& t) {
    const sk::SceneObject* parent = t.object().parent();
    if (!parent) return t.localPosition();
    const sk::Transform& pt = parent->transform();
    return worldPosition(pt) + pt.rotation() * (pt.lossyScale() * t.localPosition());
}

// A world point in the frame of `t` (a zero scale counts as 1).
inline sk::Vec3 localPoint(const sk::Transform& t, const sk::Vec3& p) {
    sk::Vec3 s = t.lossyScale();
    for (int i = 0; i < 3; ++i)
        if (s[i] == 0.0f) s[i] = 1.0f;
    return (glm::conjugate(t.rotation()) * (p - worldPosition(t))) / s;
}

}  // namespace vehicle::detail
