/*
 * Puts ten script types into the engine's registry through one call, registerPlayTypes. A further
 * script type of this folder needs its header included here and a line of its own in that
 * function.
 */
#include "play/register.h"

#include "engine/registry.h"
#include "play/engine_note.h"
#include "play/finish_zone.h"
#include "play/gameplay_script.h"
#include "play/objective_and_clock.h"
#include "play/outcome_screens.h"
#include "play/pause_menu_script.h"

namespace play {

void registerPlayTypes() {
    sk::registerType<GameplayScript>();
    sk::registerType<LevelManagerScript>();
    sk::registerType<GameConstant>();
    sk::registerType<GameCompleteScript>();
    sk::registerType<GameFailScript>();
    sk::registerType<PauseMenuScript>();
    sk::registerType<ObjectiveDialogScript>();
    sk::registerType<TimeTrialScript>();
    sk::registerType<FinishZone>();
    sk::registerType<EngineNote>();
}

}  // namespace play
