// The pause menu: pauses and resumes the level, restarts it, goes home, and
// lets the player pick the steering control (wheel, buttons or tilt), stored
// as "Controls" and marked with a tick.
#pragma once

#include "engine/engine.h"

class PauseMenuScript : public sk::Behaviour {
    SK_TYPE(PauseMenuScript, sk::Behaviour)
public:
    sk::ObjectRef PauseDialog;
    static bool isGamePaused;  // the level clock stands still while true
    sk::ObjectRef buttonsTick;
    sk::ObjectRef steeringTick;
    sk::ObjectRef TiltTick;
    sk::ObjectRef LeftButton;
    sk::ObjectRef RightButton;
    sk::ObjectRef Steering;

    static void describe(sk::TypeBuilder<PauseMenuScript>& t);
    void onFirstFrame() override;

    void PauseButtonClicked();
    void ResumeButtonClicked();
    void RestartButtonClicked();
    void HomeButtonClicked();
    void SteeringOptionClicked();
    void ButtonsOptionClicked();
    void TiltOptionClicked();
    void ShowPauseDailog();
    void HidePauseDialog();

private:
    void showTicks(bool steering, bool buttons, bool tilt);
};
