// The bias curve: a one-parameter family of curves through (0, 0), (0.5, bias)
// and (1, 1). The drive force uses it to shape how the available force falls
// off with speed. Its exponent costs a logarithm, so a context remembers the
// last one.
#pragma once

class CommonTools {
public:
    // One remembered exponent for the last bias asked for.
    struct BiasLerpContext {
        float lastBias = -1.0f;
        float lastExponent = 0.0f;
    };

    // x in [0, 1] bent towards `bias` at x = 0.5.
    static float BiasWithContext(float x, float bias, BiasLerpContext& ctx);
    // The same curve, mirrored for bias above 0.5 so that both halves bend
    // alike, on |x| with the sign of x.
    static float BiasedLerp(float x, float bias, BiasLerpContext& ctx);
};

using BiasLerpContext = CommonTools::BiasLerpContext;
