// A small level built in code: the level controller with every object it finds
// by name, both outcome screens, the pause menu on its panel, the objective
// dialog and a "Player" body, as a level scene holds them.
#pragma once

#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"
#include "play/gameplay_script.h"
#include "play/objective_and_clock.h"
#include "play/outcome_screens.h"
#include "play/pause_menu_script.h"
#include "test_world.h"

namespace playtest {

struct Level {
    GameplayScript* gameplay = nullptr;
    PauseMenuScript* pause = nullptr;
    ObjectiveDialogScript* objective = nullptr;
    GameCompleteScript* complete = nullptr;
    GameFailScript* fail = nullptr;
    sk::RigidBody* player = nullptr;
    sk::SceneObject* completeDialog = nullptr;
    sk::SceneObject* failDialog = nullptr;
    sk::SceneObject* pausePanel = nullptr;
    sk::SceneObject* objectivePanel = nullptr;
    sk::SceneObject* button = nullptr;  // one in-level game button
};

// Builds the level into the engine (call from a code scene's builder).
Level buildLevel(sk::Engine& e, float levelTime = 100);

// A test world whose build list holds "Level" (the fixture, position 0),
// "Other", "Level1" and "MainMenu 1" (stand-ins that only say which scene
// runs); the advertising service is attached.
struct LevelWorld {
    sktest::TestWorld world;
    sk::Engine& e = world.engine();
    Level level;
    ads::ScriptedAds ads{ads::AdService::get()};
    explicit LevelWorld(float levelTime = 100);
    ~LevelWorld();
    void start();  // switches to "Level" and runs its first frame
    sk::SaveStore& store();
    void pressOk() { level.objective->OkButtonClicked(); }
};

}  // namespace playtest
