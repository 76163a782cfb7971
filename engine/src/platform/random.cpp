#include "engine/random.h"

namespace sk {

Random::Random(uint32_t seed) : engine_(seed) {}

void Random::seed(uint32_t seed) { engine_.seed(seed); }

float Random::value() {
    // 24 bits fill a float's mantissa exactly, so every step is representable
    // and both 0 and 1 can come out.
    constexpr float kScale = 1.0f / 16777215.0f;
    return static_cast<float>(engine_() >> 8) * kScale;
}

float Random::range(float minInclusive, float maxInclusive) {
    float t = value();
    float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding in the multiply-add can step just past the upper bound.
    float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints always fits in 32 unsigned bits.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the low 2^32 mod span raw values so every result is equally likely.
    uint32_t threshold = (0u - span) % span;
    uint32_t r = engine_();
    while (r < threshold) r = engine_();
    return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

Vec3 Random::insideUnitSphere() {
    // Rejection from the enclosing cube keeps the density uniform; about half
    // the draws are kept, so this ends quickly.
    for (;;) {
        Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

}  // namespace sk
