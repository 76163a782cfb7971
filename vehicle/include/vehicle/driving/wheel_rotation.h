// Spins the four wheels of a traffic car at a fixed rate, whatever its speed,
// so that cars moved along paths without wheel physics look as if they roll.
// Missions switch it off while a car stands.
#pragma once

#include "engine/engine.h"

class wheelrotation : public sk::Behaviour {
    SK_TYPE(wheelrotation, sk::Behaviour)
public:
    sk::ObjectRef wheelFR;
    sk::ObjectRef wheelFL;
    sk::ObjectRef wheelRR;
    sk::ObjectRef wheelRL;

    static constexpr float kSpinRate = 1000;  // degrees per second

    static void describe(sk::TypeBuilder<wheelrotation>& t);
    void everyFrame() override;
};
