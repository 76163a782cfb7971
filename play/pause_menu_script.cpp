/*
 * Stops and restarts the game around the pause dialog and saves the chosen control scheme. Showing
 * the dialog sets the time scale to 0 and hiding it sets it back to 1, while the static
 * isGamePaused is kept by the button handlers. Each option handler changes the ticks, the
 * on-screen controls and the saved value together, and onFirstFrame reads that value back to show
 * the right tick.
 */
#include "play/pause_menu_script.h"

#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

bool PauseMenuScript::isGamePaused = false;

void PauseMenuScript::describe(sk::TypeBuilder<PauseMenuScript>& t) {
    t.field("PauseDialog", &PauseMenuScript::PauseDialog)
        .field("buttonsTick", &PauseMenuScript::buttonsTick)
        .field("steeringTick", &PauseMenuScript::steeringTick)
        .field("TiltTick", &PauseMenuScript::TiltTick)
        .field("LeftButton", &PauseMenuScript::LeftButton)
        .field("RightButton", &PauseMenuScript::RightButton)
        .field("Steering", &PauseMenuScript::Steering);
    t.op("PauseButtonClicked", &PauseMenuScript::PauseButtonClicked)
        .op("ResumeButtonClicked", &PauseMenuScript::ResumeButtonClicked)
        .op("RestartButtonClicked", &PauseMenuScript::RestartButtonClicked)
        .op("HomeButtonClicked", &PauseMenuScript::HomeButtonClicked)
        .op("SteeringOptionClicked", &PauseMenuScript::SteeringOptionClicked)
        .op("ButtonsOptionClicked", &PauseMenuScript::ButtonsOptionClicked)
        .op("TiltOptionClicked", &PauseMenuScript::TiltOptionClicked)
        .op("ShowPauseDailog", &PauseMenuScript::ShowPauseDailog)
        .op("HidePauseDialog", &PauseMenuScript::HidePauseDialog);
}

// The callers each pass exactly one true, so showing one tick also clears the other two.
void PauseMenuScript::showTicks(bool steering, bool buttons, bool tilt) {
    steeringTick->setActive(steering);
    buttonsTick->setActive(buttons);
    TiltTick->setActive(tilt);
}

void PauseMenuScript::onFirstFrame() {
    // Forces and gravity do not move a kinematic body, so the player stays put until this is
    // turned off, as ResumeButtonClicked does.
    engine().requireWithTag("Player").require<sk::RigidBody>().setKinematic(true);
    isGamePaused = false;
    // With nothing saved the default is 2, which ticks the buttons option.
    switch (engine().store().getInt(state::kControls, state::kControlsDefault)) {
        case 1: showTicks(true, false, false); break;
        case 2: showTicks(false, true, false); break;
        case 3: showTicks(false, false, true); break;
        default: break;  // the ticks stay as the scene has them
    }
}

void PauseMenuScript::PauseButtonClicked() {
    state::playButtonClick(engine());
    isGamePaused = true;
    ShowPauseDailog();
}

void PauseMenuScript::ResumeButtonClicked() {
    // Clock and body are released before the click sound: in a scene without the "buttonclick"
    // object the handler ends at that call, and the game would otherwise stay frozen.
    engine().setTimeScale(1);
    engine().requireWithTag("Player").require<sk::RigidBody>().setKinematic(false);
    state::playButtonClick(engine());
    isGamePaused = false;
    HidePauseDialog();
}

void PauseMenuScript::RestartButtonClicked() {
    state::playButtonClick(engine());
    // A static outlives the scene, so loading one does not clear it.
    isGamePaused = false;
    engine().setTimeScale(1);
    engine().scenes().load(engine().scenes().activeIndex());
}

void PauseMenuScript::HomeButtonClicked() {
    state::playButtonClick(engine());
    isGamePaused = false;
    engine().setTimeScale(1);
    engine().scenes().load(state::kSceneMainMenu1);
}

void PauseMenuScript::SteeringOptionClicked() {
    state::playButtonClick(engine());
    showTicks(true, false, false);
    Steering->setActive(true);
    LeftButton->setActive(false);
    RightButton->setActive(false);
    // Saved as 1, the number onFirstFrame maps back to the steering tick.
    engine().store().setInt(state::kControls, 1);
}

void PauseMenuScript::ButtonsOptionClicked() {
    state::playButtonClick(engine());
    showTicks(false, true, false);
    Steering->setActive(false);
    LeftButton->setActive(true);
    RightButton->setActive(true);
    engine().store().setInt(state::kControls, 2);
}

void PauseMenuScript::TiltOptionClicked() {
    state::playButtonClick(engine());
    showTicks(false, false, true);
    // Tilt uses neither the wheel nor the buttons, so all three on-screen controls are hidden.
    Steering->setActive(false);
    LeftButton->setActive(false);
    RightButton->setActive(false);
    engine().store().setInt(state::kControls, 3);
}

void PauseMenuScript::ShowPauseDailog() {
    PauseDialog->setActive(true);
    // The clock stops here and not in the button handler, so opening the dialog through this
    // method alone also halts game time; isGamePaused is left as it was.
    engine().setTimeScale(0);
}

void PauseMenuScript::HidePauseDialog() {
    PauseDialog->setActive(false);
    engine().setTimeScale(1);
}
