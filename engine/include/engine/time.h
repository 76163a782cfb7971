// Game time. Both clocks count scaled seconds since start; the unscaled clock is
// for the engine's own needs (adverts run while the game is paused).
#pragma once

#include <cstdint>

namespace sk {

struct Time {
    static constexpr float kFixedStep = 0.02f;        // seconds of scaled time per physics step
    static constexpr float kMaxCatchUp = 0.3333333f;  // at most this much scaled time per frame

    float deltaTime = 0;          // scaled frame time, or kFixedStep inside physics hooks
    float unscaledDeltaTime = 0;  // real frame time
    float timeScale = 1;
    double time = 0;              // game clock: scaled seconds since start
    double fixedTime = 0;         // physics clock: scaled seconds of physics steps done
    double unscaledTime = 0;
    uint64_t frameCount = 0;      // frames begun so far
    bool inPhysics = false;       // inside a physics step, trigger or collision hook
};

}  // namespace sk
