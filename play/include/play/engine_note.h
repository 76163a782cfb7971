// The driven vehicle's engine heard as it goes: the AudioSource on this object
// (a looping engine clip) is pitched and made louder with the speed the
// speedometer shows ("BusSpeed"), from idle at a standstill to the top at
// topSpeed and beyond.
#pragma once

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class EngineNote : public sk::Behaviour {
    SK_TYPE(EngineNote, sk::Behaviour)
public:
    float idlePitch = 0.8f;
    float topPitch = 1.9f;
    float idleVolume = 0.35f;
    float topVolume = 0.6f;
    float topSpeed = 25;  // m/s

    static void describe(sk::TypeBuilder<EngineNote>& t);
    void onFirstFrame() override;
    void everyFrame() override;

private:
    sk::Ref<sk::AudioSource> source_;
};
