/*
 * Three buttons funnel into chooseMode with a fixed number each, which is stored and followed by
 * the load of the level selection. The back button asks for an advert and loads the main menu
 * without changing the stored mode.
 */
#include "menus/mode_selection.h"

#include "ads/ad_service.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

void ModeSelectionScript::describe(sk::TypeBuilder<ModeSelectionScript>& t) {
    t.op("FreeModeClicked", &ModeSelectionScript::FreeModeClicked)
        .op("TimeTrialModeClicked", &ModeSelectionScript::TimeTrialModeClicked)
        .op("ArcadeModeClicked", &ModeSelectionScript::ArcadeModeClicked)
        .op("backbuttonclicked", &ModeSelectionScript::backbuttonclicked);
}

void ModeSelectionScript::chooseMode(int mode) {
    // Stored before the load is requested, so the choice is in place for the scenes that follow.
    engine().store().setInt(state::kSelectedMode, mode);
    engine().scenes().load(state::kSceneLevelSelection);
    state::playButtonClick(engine());
}

// The numbers 1 to 3 are what the store keeps; renumbering them would change the meaning of
// choices already saved.
void ModeSelectionScript::FreeModeClicked() { chooseMode(1); }
void ModeSelectionScript::TimeTrialModeClicked() { chooseMode(2); }
void ModeSelectionScript::ArcadeModeClicked() { chooseMode(3); }

void ModeSelectionScript::backbuttonclicked() {
    state::playButtonClick(engine());
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&ModeSelectionScript::InterstitialClosed);
    engine().scenes().load(state::kSceneMainMenu);
}

void ModeSelectionScript::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}
