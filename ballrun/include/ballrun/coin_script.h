// A coin that counts itself: touched by the ball it adds 500 to its own count,
// shows it and goes away. (The ball counts coins tagged "Coins" itself; a
// track may use either kind.)
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class CoinScript : public sk::Behaviour {
    SK_TYPE(CoinScript, sk::Behaviour)
public:
    sk::Ref<sk::TextLabel> coinstext;
    int32_t coinscore = 0;

    static void describe(sk::TypeBuilder<CoinScript>& t);
    void triggerEnter(sk::Collider& other) override;
};
