#include "engine/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using sk::Random;

// A mix of every kind of draw, so a seed's whole stream is compared.
std::vector<float> draws(Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(r.value());
        out.push_back(r.range(-3.0f, 7.0f));
        out.push_back(float(r.range(0, 1000)));
        sk::Vec3 p = r.insideUnitSphere();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(Random, SameSeedReplaysTheSameStream) {
    Random a(42), b(42), c(43);
    std::vector<float> first = draws(a);
    EXPECT_EQ(first, draws(b));
    EXPECT_NE(first, draws(c));
    a.seed(42);
    EXPECT_EQ(first, draws(a)) << "reseeding restarts the stream";
    Random byDefault, one(1);
    EXPECT_EQ(draws(byDefault), draws(one));
}

TEST(Random, ValuesDoNotDependOnTheStandardLibrarysDistributions) {
    // Recorded runs replay by seed on every build, so the mapping from raw
    // generator output is pinned: the first raw value of seed 1 is 1791095845.
    Random r(1);
    EXPECT_FLOAT_EQ(r.value(), float(1791095845u >> 8) / 16777215.0f);
}

TEST(Random, FloatRangesStayWithinTheirBounds) {
    struct Case {
        float lo, hi;
    };
    const Case cases[] = {{0, 1}, {-5, 5}, {2, 2}, {3, -3}, {1e6f, 1e6f + 1}, {-0.001f, 0.001f}};
    Random r(7);
    for (const Case& c : cases) {
        float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        float seenMin = hi, seenMax = lo;
        for (int i = 0; i < 4000; ++i) {
            float v = r.range(c.lo, c.hi);
            ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
            ASSERT_LE(v, hi) << c.lo << ".." << c.hi;
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        // The draws spread over the range rather than sitting at one end.
        EXPECT_LE(seenMin, lo + (hi - lo) * 0.05f) << c.lo << ".." << c.hi;
        EXPECT_GE(seenMax, hi - (hi - lo) * 0.05f) << c.lo << ".." << c.hi;
    }
    for (int i = 0; i < 4000; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, IntRangesExcludeTheirTopAndEmptyRangesGiveTheMinimum) {
    struct Case {
        int lo, hi;
        bool everyValue;  // small enough to expect each value to appear
    };
    const Case cases[] = {{0, 10, true},   {-3, 3, true},          {0, 1, true},
                          {5, 5, false},   {5, 2, false},          {-10, -9, true},
                          {INT_MIN, INT_MAX, false}, {INT_MAX - 1, INT_MAX, true}};
    Random r(11);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.lo, c.hi);
            if (c.hi <= c.lo) {
                ASSERT_EQ(v, c.lo) << c.lo << ".." << c.hi;
                continue;
            }
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
            seen.insert(v);
        }
        if (c.everyValue) {
            EXPECT_EQ(seen.size(), size_t(c.hi - c.lo)) << c.lo << ".." << c.hi;
        }
        if (c.lo == INT_MIN) {
            EXPECT_LT(*seen.begin(), 0);
            EXPECT_GT(*seen.rbegin(), 0);
        }
    }
}

TEST(Random, PointsInsideTheUnitSphereFillIt) {
    Random r(3);
    sk::Vec3 sum(0);
    int outerShell = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        sk::Vec3 p = r.insideUnitSphere();
        float len = glm::length(p);
        ASSERT_LE(len, 1.0f + 1e-6f);
        if (len > 0.5f) ++outerShell;
        sum += p;
    }
    // Uniform in volume: 7/8 of the points lie outside radius 0.5, and the
    // mean sits at the centre.
    EXPECT_NEAR(float(outerShell) / n, 0.875f, 0.03f);
    EXPECT_LT(glm::length(sum / float(n)), 0.05f);
}

}  // namespace
