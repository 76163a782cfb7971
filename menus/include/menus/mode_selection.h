// The mode selection: Free, Time trial or Arcade is stored as "SelectedMode"
// and the player goes on to the level selection. No level plays differently
// by mode. Back shows an interstitial and returns to "MainMenu".
#pragma once

#include <string>

#include "engine/engine.h"

class ModeSelectionScript : public sk::Behaviour {
    SK_TYPE(ModeSelectionScript, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<ModeSelectionScript>& t);
    void FreeModeClicked();
    void TimeTrialModeClicked();
    void ArcadeModeClicked();
    void backbuttonclicked();
    static void InterstitialClosed(const std::string& advertiser);

private:
    void chooseMode(int mode);
};
