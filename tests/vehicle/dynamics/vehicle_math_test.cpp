// The wheel's turn kept within one revolution: the same floats as std::fmod,
// signed zeros included, at and around every edge of its shortcut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vehicle/dynamics/vehicle_math.h"

using vehicle::detail::fmodTurn;

TEST(VehicleMath, FmodTurnGivesWhatFmodGives) {
    const float turn = 6.28318530718f;
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f, turn, 2 * turn, 3 * turn, 0.5f * turn, 1e-30f, 1000.5f, 1e9f};
    for (float e : edges)
        for (float sign : {1.0f, -1.0f})
            for (float a : {e, std::nextafter(e, inf), std::nextafter(e, -inf)}) {
                const float x = sign * a;
                const float want = std::fmod(x, turn), got = fmodTurn(x, turn);
                EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << x << ": " << want << " vs " << got;
            }
    EXPECT_TRUE(std::isnan(fmodTurn(std::numeric_limits<float>::quiet_NaN(), turn)));
    EXPECT_TRUE(std::isnan(fmodTurn(inf, turn)));
    EXPECT_TRUE(std::isnan(fmodTurn(-inf, turn)));
}
