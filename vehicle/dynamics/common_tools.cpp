/*
 * Bends a 0..1 value with a power curve, and carries it to signed input by mirroring the result
 * about zero. The caller's context keeps the last exponent.
 */
#include "vehicle/dynamics/common_tools.h"

#include <cmath>

float CommonTools::BiasWithContext(float x, float bias, BiasLerpContext& ctx) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    if (bias == ctx.lastBias) return std::pow(x, ctx.lastExponent);
    if (bias <= 0.0f) return 0.0f;
    if (bias >= 1.0f) return 1.0f;
    if (bias == 0.5f) return x;
    // -1 / ln 2, rounded: puts the curve through (0.5, bias).
    const float exponent = std::log(bias) * -1.4427f;
    ctx.lastBias = bias;
    ctx.lastExponent = exponent;
    return std::pow(x, exponent);
}

float CommonTools::BiasedLerp(float x, float bias, BiasLerpContext& ctx) {
    // Above 0.5 the curve is flipped: x 0.5 with bias 0.75 gives 1 - 0.25 = 0.75.
    const float r = bias > 0.5f ? 1.0f - BiasWithContext(1.0f - std::fabs(x), 1.0f - bias, ctx)
                                : BiasWithContext(std::fabs(x), bias, ctx);
    return x < 0.0f ? -r : r;
}
