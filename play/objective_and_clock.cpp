/*
 * Runs the start of a level and its time limit. Confirming the objective sets the time scale to 1,
 * has GameplayScript show the game buttons and sets its isGameStarted flag. The countdown drains a
 * static time by each frame's delta and calls ShowGameOver on GameplayScript when it runs out.
 * Both scripts look GameplayScript up in the engine at the moment they need it.
 */
#include "play/objective_and_clock.h"

#include "play/gameplay_script.h"
#include "play/time_format.h"
#include "state/button_click.h"

float TimeTrialScript::currenttime = 0;

void ObjectiveDialogScript::describe(sk::TypeBuilder<ObjectiveDialogScript>& t) {
    t.field("ObjectiveDialog", &ObjectiveDialogScript::ObjectiveDialog).field("ok", &ObjectiveDialogScript::ok);
    t.op("OkButtonClicked", &ObjectiveDialogScript::OkButtonClicked)
        .op("ShowObjectiveDialog", &ObjectiveDialogScript::ShowObjectiveDialog)
        .op("HideObjectiveDialog", &ObjectiveDialogScript::HideObjectiveDialog);
}

void ObjectiveDialogScript::OkButtonClicked() {
    engine().setTimeScale(1);
    state::playButtonClick(engine());
    engine().requireOfType<GameplayScript>().ShowGameButtons();
    GameplayScript::isGameStarted = true;
    ok->setActive(false);
    ObjectiveDialog->setActive(false);
}

void ObjectiveDialogScript::ShowObjectiveDialog() { ObjectiveDialog->setActive(true); }
void ObjectiveDialogScript::HideObjectiveDialog() { ObjectiveDialog->setActive(false); }

void TimeTrialScript::describe(sk::TypeBuilder<TimeTrialScript>& t) {
    t.field("leveltime", &TimeTrialScript::leveltime).field("mytext", &TimeTrialScript::mytext);
    t.op("showgameover", &TimeTrialScript::showgameover);
}

void TimeTrialScript::onFirstFrame() {
    iscurrenttime = true;
    mytext = sk::Ref<sk::TextMesh>(get<sk::TextMesh>());
    currenttime = leveltime;
}

void TimeTrialScript::everyFrame() {
    // With 0.01 s left and a 0.02 s frame the value drops to -0.01, which truncates to zero and
    // shows "0 : 00"; the check below then ends the level in the same frame.
    if (currenttime >= 0 && iscurrenttime) {
        currenttime -= deltaTime();
        mytext->setText(play::ToMinuteSeconds(currenttime));
    }
    if (currenttime <= 0 && iscurrenttime) showgameover();
}

std::string TimeTrialScript::ToMinuteSeconds(float t) { return play::ToMinuteSeconds(t); }

void TimeTrialScript::showgameover() {
    // Cleared first, so that everyFrame neither counts on nor calls this again.
    iscurrenttime = false;
    engine().requireOfType<GameplayScript>().ShowGameOver();
}
