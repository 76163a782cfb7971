// The environment selection: each environment button passes its index (set in
// the scene) into GameConstants::enviormentNo and goes on to the garage; Back
// shows an interstitial and returns to "MainMenu".
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

class EnvironmentHandler : public sk::Behaviour {
    SK_TYPE(EnvironmentHandler, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<EnvironmentHandler>& t);
    void EnvironmentButtonClicked(int32_t index);
    void BackButtonClicked();
    static void InterstitialClosed(const std::string& advertiser);
};
