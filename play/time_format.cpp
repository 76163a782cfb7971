/*
 * Turns a time in seconds into text such as "2 : 05". wholeSeconds drops the fraction and guards
 * the conversion to an integer; ToMinuteSeconds then splits the result and pads single-digit
 * seconds with a zero.
 */
#include "play/time_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace play {

int32_t wholeSeconds(float t) {
    if (!std::isfinite(t)) return std::numeric_limits<int32_t>::min();
    float cut = std::trunc(t);
    // Casting a float outside the int32_t range is undefined behaviour. The upper bound is 2^31
    // with >=, because the largest int32_t, 2147483647, has no exact float.
    if (cut < -2147483648.0f || cut >= 2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cut);
}

std::string ToMinuteSeconds(float t) {
    int32_t s = wholeSeconds(t);
    // 125.7 is cut to 125, giving 2 minutes and 125 - 120 = 5 seconds, hence "2 : 05".
    int32_t minutes = s / 60;
    int32_t seconds = s - 60 * minutes;
    // Short enough for the string's own buffer: no allocation per frame.
    char buf[32];
    char* p = std::to_chars(buf, buf + sizeof buf, minutes).ptr;
    const char* sep = seconds > 9 ? " : " : " : 0";
    for (const char* c = sep; *c; ++c) *p++ = *c;
    p = std::to_chars(p, buf + sizeof buf, seconds).ptr;
    return std::string(buf, static_cast<size_t>(p - buf));
}

}  // namespace play
