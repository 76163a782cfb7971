/*
 * Turns stored progress into what the level screens show, and a pressed button into the next
 * scene. The grid script reads the unlocked total and each level's stars once, on its first frame,
 * then waits for the scene's buttons. Choosing a level writes it to the store before any load
 * begins, because the store is what carries the choice out of this scene. The scroll script does
 * the same job without locks or stars. The advert callbacks are static, so they need no script
 * that is still alive.
 */
#include "menus/level_selection.h"

#include "ads/ad_service.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/widgets.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

void LevelSelectionScript::describe(sk::TypeBuilder<LevelSelectionScript>& t) {
    t.field("locks", &LevelSelectionScript::locks)
        .field("Stars", &LevelSelectionScript::Stars)
        .field("selectedLevel", &LevelSelectionScript::selectedLevel)
        .field("buttondisabled", &LevelSelectionScript::buttondisabled)
        .field("loadingscreenscript", &LevelSelectionScript::loadingscreenscript);
    t.op("LevelButtonClicked", &LevelSelectionScript::LevelButtonClicked)
        .op("SelectButtonClicked", &LevelSelectionScript::SelectButtonClicked)
        .op("BackButtonClicked", &LevelSelectionScript::BackButtonClicked);
}

void LevelSelectionScript::onFirstFrame() {
    sk::SaveStore& store = engine().store();
    sk::log().print("currentlevel", store.getInt(state::kCurrentLevel, 0));
    // Game time may still be stopped or slowed by the scene that was left, so both scripts here
    // set it back to normal speed.
    engine().setTimeScale(1);
    const int total = store.getInt(state::kTotalLevels, state::kTotalLevelsDefault);
    sk::log().print("totallevels", total);
    // The total counts levels from 1 and this index counts from 0: with 3 levels unlocked it is 2.
    selectedLevel = total - 1;
    sk::log().print("selected level = ", selectedLevel);

    sk::SceneObject& parent = engine().require("Locks");
    locks.resize(kLevelCount);
    for (int i = 0; i < kLevelCount; ++i) locks[i] = parent.child(i);
    // Every lock is shown first and the unlocked ones are then hidden, so the result doesn't
    // depend on how the scene was saved. A total of 3 hides locks 0 to 2; a total of 12 stops at
    // the tenth.
    for (int i = 0; i < kLevelCount; ++i) locks[i]->setActive(true);
    for (int i = 0; i < total && i < kLevelCount; ++i) locks[i]->setActive(false);

    // Star keys count levels from 1, so holder 0 reads the key for level 1. The loop only turns
    // icons on: a level with 2 stars activates children 0 and 1 and leaves the rest as the scene
    // set them. A stored count must not exceed the holder's children.
    for (int i = 0; i < total && i < static_cast<int>(Stars.size()); ++i) {
        const int stars = store.getInt(state::levelStarsKey(i + 1), 0);
        sk::SceneObject& holder = *Stars[i];
        for (int s = 0; s < stars; ++s) holder.child(s).setActive(true);
    }
}

void LevelSelectionScript::LevelButtonClicked(int level) {
    state::playButtonClick(engine());
    engine().store().setInt(state::kCurrentLevel, level);
    // The array set in the scene needs at least kHiddenOnChoice entries, as its length isn't
    // checked here.
    for (int i = 0; i < kHiddenOnChoice; ++i) buttondisabled[i]->setActive(false);
    loadingscreenscript->loadingscreen();
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&LevelSelectionScript::InterstitialClosed);
}

void LevelSelectionScript::SelectButtonClicked() { state::playButtonClick(engine()); }

void LevelSelectionScript::BackButtonClicked() {
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&LevelSelectionScript::InterstitialClosed);
    state::playButtonClick(engine());
    engine().scenes().load(state::kSceneMainMenu1);
}

void LevelSelectionScript::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}

void LevelSelectionScriptScroll::describe(sk::TypeBuilder<LevelSelectionScriptScroll>& t) {
    t.op("LevelButtonClicked", &LevelSelectionScriptScroll::LevelButtonClicked)
        .op("BackButtonClicked", &LevelSelectionScriptScroll::BackButtonClicked);
}

void LevelSelectionScriptScroll::onFirstFrame() { engine().setTimeScale(1); }

void LevelSelectionScriptScroll::LevelButtonClicked(int level) {
    state::playButtonClick(engine());
    engine().store().setInt(state::kCurrentLevel, level + 1);
    // Only the image component is switched on, so the "Loading" object itself must already be
    // active for it to be seen.
    engine().require("Loading").require<sk::Image>().setEnabled(true);
    engine().scenes().load(state::kSceneEnvironmentSelection);
}

void LevelSelectionScriptScroll::BackButtonClicked() {
    state::playButtonClick(engine());
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&LevelSelectionScriptScroll::InterstitialClosed);
    engine().scenes().load(state::kSceneMainMenu);
}

void LevelSelectionScriptScroll::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}
