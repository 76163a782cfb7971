// Rotation keys made ready for playback: a frame blends two stored quaternions
// with a normalised lerp and nothing else. The pose a clip shows is still the
// one its keys describe: Euler keys blended angle by angle (so 0 -> 360 spins
// and several angles move together), quaternion keys spherically the short
// way. Where a normalised lerp between two keys would stray from that pose,
// compiling adds keys in between until it stays within kRotationTolerance.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/types.h"

namespace sk::detail {

// Largest angle, in degrees, between a compiled track's pose and the pose its
// keys describe, at any time.
inline constexpr double kRotationTolerance = 0.01;

// Appends the keys ([time, x, y, z] Euler degrees, or [time, x, y, z, w]) to
// `times` and `values` (x, y, z, w per key, each normalised and on the same side
// as the one before). Stepped tracks get no keys in between.
void compileRotationKeys(const Array<Array<float>>& keys, bool euler, bool stepped, std::vector<float>& times,
                         std::vector<float>& values);

// The blend playback uses between two compiled keys. Between two equal keys it
// gives the key exactly (keys are stored as their own normalised value), so a
// held pose writes nothing.
inline Quat blendRotation(const float* a, const float* b, float u) {
    return glm::normalize(Quat(a[3] + (b[3] - a[3]) * u, a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u,
                               a[2] + (b[2] - a[2]) * u));
}

}  // namespace sk::detail
