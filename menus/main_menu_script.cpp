/*
 * Switches the main menu between its button panel, the rate dialog and the exit dialog by
 * activating and hiding three scene objects. The first frame sets the starting state and decides
 * from two stored values whether to ask for a rating. After that the buttons and the back key
 * drive it, and leaving goes through a scene load, a store link or quitting the application.
 */
#include "menus/main_menu_script.h"

#include "ads/ad_service.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

std::string MainMenuScriptNew::gamePageUrl() { return std::string("market://details?id=") + kPackageId; }
std::string MainMenuScriptNew::publisherPageUrl() { return std::string("market://search?q=pub:") + kPublisherName; }

void MainMenuScriptNew::describe(sk::TypeBuilder<MainMenuScriptNew>& t) {
    t.field("MainMenuButtons", &MainMenuScriptNew::MainMenuButtons);
    t.field("RateUsDialog", &MainMenuScriptNew::RateUsDialog);
    t.field("ExitDialog", &MainMenuScriptNew::ExitDialog);
    t.op("PlayButtonClicked", &MainMenuScriptNew::PlayButtonClicked)
        .op("MoreAppsButtonClicked", &MainMenuScriptNew::MoreAppsButtonClicked)
        .op("QuitButtonClicked", &MainMenuScriptNew::QuitButtonClicked)
        .op("LikeButtonClicked", &MainMenuScriptNew::LikeButtonClicked)
        .op("LaterButtonClicked", &MainMenuScriptNew::LaterButtonClicked)
        .op("YesButtonClicked", &MainMenuScriptNew::YesButtonClicked)
        .op("NoButtonClicked", &MainMenuScriptNew::NoButtonClicked);
}

void MainMenuScriptNew::onFirstFrame() {
    engine().setTimeScale(1);
    // Both dialogs are hidden before the rating check, because ShowRateDialog may turn one of them
    // on again just below.
    RateUsDialog->setActive(false);
    ExitDialog->setActive(false);
    MainMenuButtons->setActive(true);
    auto& store = engine().store();
    const int c = store.getInt(state::kShowRateDialog, state::kShowRateDialogDefault);
    const int r = store.getInt(state::kAlreadyRated, 0);
    // Every opening counts, a return from a level too, until Like is pressed once.
    if (r == 0 && c % 3 == 0) ShowRateDialog();
    store.setInt(state::kShowRateDialog, c + 1);
}

void MainMenuScriptNew::everyFrame() {
    if (engine().input().backPressed()) ShowExitDialog();
}

void MainMenuScriptNew::ShowRateDialog() {
    RateUsDialog->setActive(true);
    MainMenuButtons->setActive(false);
}

// The back key and Quit both end up here, so the panel, the dialog and the advert are handled
// alike for both.
void MainMenuScriptNew::ShowExitDialog() {
    state::playButtonClick(engine());
    MainMenuButtons->setActive(false);
    ExitDialog->setActive(true);
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&MainMenuScriptNew::InterstitialClosed);
}

void MainMenuScriptNew::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}

void MainMenuScriptNew::PlayButtonClicked() {
    state::playButtonClick(engine());
    engine().scenes().load(state::kSceneLevelSelection);
}

void MainMenuScriptNew::MoreAppsButtonClicked() {
    state::playButtonClick(engine());
    engine().platform().openUrl(publisherPageUrl());
}

void MainMenuScriptNew::QuitButtonClicked() {
    state::playButtonClick(engine());
    ShowExitDialog();
}

void MainMenuScriptNew::LikeButtonClicked() {
    // Pressing Like is what counts as having rated; nothing comes back from the store page. The
    // flag is written before the link is opened, so it is already set when the player leaves the
    // game.
    engine().store().setInt(state::kAlreadyRated, 1);
    state::playButtonClick(engine());
    RateUsDialog->setActive(false);
    MainMenuButtons->setActive(true);
    engine().platform().openUrl(gamePageUrl());
}

// Leaves the rated flag at 0, so the dialog comes back at the next count divisible by 3.
void MainMenuScriptNew::LaterButtonClicked() {
    state::playButtonClick(engine());
    RateUsDialog->setActive(false);
    MainMenuButtons->setActive(true);
}

void MainMenuScriptNew::YesButtonClicked() {
    state::playButtonClick(engine());
    engine().platform().quit();
}

// Undoes the panel changes of ShowExitDialog; a new back press or Quit opens the dialog again.
void MainMenuScriptNew::NoButtonClicked() {
    state::playButtonClick(engine());
    MainMenuButtons->setActive(true);
    ExitDialog->setActive(false);
}
