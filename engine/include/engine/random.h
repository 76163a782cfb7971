// The engine's random source. It is seeded (the headless runner takes --seed),
// and every value is derived from the raw generator output with our own
// arithmetic rather than the standard distributions, whose results differ
// between standard libraries; so a seed replays the same run everywhere.
#pragma once

#include <cstdint>
#include <random>

#include "engine/math.h"

namespace sk {

class Random {
public:
    explicit Random(uint32_t seed = 1);

    // Restarts the sequence; the same seed gives the same values again.
    void seed(uint32_t seed);

    // Uniform in [0, 1], both ends included.
    float value();
    // Uniform in [minInclusive, maxInclusive]; the bounds may come in either order.
    float range(float minInclusive, float maxInclusive);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the
    // range is empty (maxExclusive <= minInclusive).
    int range(int minInclusive, int maxExclusive);
    // Uniform point inside (or on) the unit sphere.
    Vec3 insideUnitSphere();

private:
    std::mt19937 engine_;
};

}  // namespace sk
