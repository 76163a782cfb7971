// The clocks' "minutes : seconds" text.
#pragma once

#include <cstdint>
#include <string>

namespace play {

// Whole seconds of t, cut toward zero, as a 32-bit integer; values that do not
// fit (infinities, NaN, out of range) give the smallest 32-bit integer, as the
// clocks have always shown them.
int32_t wholeSeconds(float t);

// Minutes, then " : " (seconds above 9) or " : 0", then seconds: 90 -> "1 : 30",
// 65.9 -> "1 : 05", 9.5 -> "0 : 09", 0.3 -> "0 : 00".
std::string ToMinuteSeconds(float t);

}  // namespace play
