// How the level of the running scene has ended, for whoever watches a run from
// outside the scene (the headless runner, tests). The level controller records
// its set-up and its endings here; scripts that end a level with a screen of
// their own (a deadly obstacle's failure dialog) report it with reportLevelLost.
//
// The record belongs to one scene: after a scene load it reads as a fresh one
// until the new scene's controller sets up.
#pragma once

#include <cstdint>

#include "engine/engine.h"

class GameplayScript;

namespace play {

enum class LevelOutcome : uint8_t { None, Won, Lost };

struct LevelResult {
    bool hasController = false;  // the scene's level controller has set up
    int level = 0;               // "CurrentLevel" as the controller's set-up read it
    float timeLeft = 0;          // the controller's currentTime (0 without one)
    LevelOutcome outcome = LevelOutcome::None;
};

// The current scene's record. A controller's failure screen that is shown
// counts as lost even when nothing reported it. Allocates nothing.
LevelResult levelResult(sk::Engine& engine);

void reportLevelSetUp(GameplayScript& controller, int level);
void reportLevelWon(sk::Engine& engine);
void reportLevelLost(sk::Engine& engine);

}  // namespace play
