/*
 * Shows the bus speed as a whole number and as the turn of a needle. Each frame reads the speed
 * from the store, scales it, and feeds both displays from the same value.
 */
#include "vehicle/driving/speed_meter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/save_store.h"
#include "state/keys.h"

void SpeedMeter::describe(sk::TypeBuilder<SpeedMeter>& t) {
    t.field("BusSpeed", &SpeedMeter::BusSpeed)
        .field("minSpeed", &SpeedMeter::minSpeed)
        .field("maxSpeed", &SpeedMeter::maxSpeed)
        .field("minangle", &SpeedMeter::minangle)
        .field("maxAngle", &SpeedMeter::maxAngle)
        .field("finalAngle", &SpeedMeter::finalAngle)
        .field("busSpeedText", &SpeedMeter::busSpeedText)
        .field("needle", &SpeedMeter::needle);
}

void speedDigits(float value, std::string& out) {
    int32_t whole = std::numeric_limits<int32_t>::min();
    // NaN, infinity and values outside the int32 range keep the minimum, because casting them
    // would be undefined. 87.9 gives 87.
    if (std::isfinite(value)) {
        const float cut = std::trunc(value);
        if (cut >= -2147483648.0f && cut < 2147483648.0f) whole = static_cast<int32_t>(cut);
    }
    // The longest int32 text has 11 characters, so the conversion fits.
    char buf[16];
    const char* end = std::to_chars(buf, buf + sizeof buf, whole).ptr;
    out.assign(buf, static_cast<size_t>(end - buf));
}

void SpeedMeter::everyFrame() {
    const float s = engine().store().getFloat(state::kBusSpeed, 0);
    BusSpeed = std::fabs(3 * s);
    speedDigits(BusSpeed, busSpeedText->text);
    // At maxSpeed the needle stands at half of maxAngle: 100 of 200 with maxAngle 180 gives 45
    // degrees.
    finalAngle = BusSpeed / maxSpeed * maxAngle * 0.5f;
    // The Euler turn (0, 0, finalAngle): about z alone, without the two turns by nothing.
    needle->transform().setLocalRotation(glm::angleAxis(finalAngle * sk::kDeg2Rad, sk::Vec3(0, 0, 1)));
}
