// The driving screen's speedometer: every frame it reads the bus's forward
// speed that the vehicle dynamics store as "BusSpeed", shows three times its
// size as a whole number and turns the needle, which has no end stop.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class SpeedMeter : public sk::Behaviour {
    SK_TYPE(SpeedMeter, sk::Behaviour)
public:
    float BusSpeed = 0;   // displayed speed: 3 x |"BusSpeed"|
    float minSpeed = 0;   // kept for the scenes; unused
    float maxSpeed = 100;  // displayed speed at which the needle has turned half of maxAngle
    float minangle = 75;  // kept for the scenes; unused
    float maxAngle = -160;  // negative turns clockwise
    float finalAngle = 0;
    sk::Ref<sk::TextLabel> busSpeedText;
    sk::ObjectRef needle;

    static void describe(sk::TypeBuilder<SpeedMeter>& t);
    void everyFrame() override;
};

// The speedometer's digits: the value cut towards zero as a 32-bit integer;
// values that do not fit (infinities, NaN, out of range) give the smallest
// 32-bit integer, as the game's counters show them. Writes into `out` without
// allocating once it has room.
void speedDigits(float value, std::string& out);
