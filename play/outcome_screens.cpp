/*
 * Drives the two screens that follow a level. The first lights the stars saved for the current
 * level and leads on to the next track or the main menu; the second restarts the level or goes
 * home and asks for adverts on the way. Level number and star count come from the save store. The
 * advert callbacks only write to the log, so no button waits for an advert's result.
 */
#include "play/outcome_screens.h"

#include "ads/ad_service.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

int32_t GameCompleteScript::currentLevel = 0;

void GameCompleteScript::describe(sk::TypeBuilder<GameCompleteScript>& t) {
    t.field("stars", &GameCompleteScript::stars);
    t.op("NextButtonClicked", &GameCompleteScript::NextButtonClicked)
        .op("HomeButtonClicked", &GameCompleteScript::HomeButtonClicked);
}

void GameCompleteScript::onFirstFrame() {
    currentLevel = engine().store().getInt(state::kCurrentLevel, 0);
    // The default of 0 lights no star for a level without a saved result; a saved 2 lights
    // stars[0] and stars[1]. The list needs at least as many entries as the saved count.
    const int k = engine().store().getInt(state::levelStarsKey(currentLevel), 0);
    sk::log().print(k);
    for (int i = 0; i < k; ++i) stars[i]->setActive(true);
}

void GameCompleteScript::NextButtonClicked() {
    state::playButtonClick(engine());
    engine().setTimeScale(1);
    // Read again from the store, so the choice follows the value saved at the moment of the press:
    // 9 still loads Level1, 10 loads the main menu.
    currentLevel = engine().store().getInt(state::kCurrentLevel, 0);
    // "Level1" holds the ten tracks, indexes 0 to 9: after the tenth there is
    // no track to go on to.
    engine().scenes().load(currentLevel <= kLastTrackIndex ? state::kSceneLevel1 : state::kSceneMainMenu1);
}

void GameCompleteScript::HomeButtonClicked() {
    state::playButtonClick(engine());
    engine().setTimeScale(1);
    engine().scenes().load(state::kSceneMainMenu1);
}

void GameFailScript::describe(sk::TypeBuilder<GameFailScript>& t) {
    t.op("RestartButtonClicked", &GameFailScript::RestartButtonClicked)
        .op("HomeButtonClicked", &GameFailScript::HomeButtonClicked)
        .op("ads", &GameFailScript::ads);
}

// Touches no object of the scene, so it can still run after the scene that asked has been left.
void GameFailScript::InterstitialClosed(const std::string& network) {
    sk::log().print("Interstitial closed from: ", network, " -> Resume Game ");
}

void GameFailScript::CompleteMethod(bool completed, const std::string& advertiser) {
    sk::log().print("Closed rewarded from: ", advertiser, " -> Completed ", completed);
}

void GameFailScript::RestartButtonClicked() {
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&GameFailScript::InterstitialClosed);
    engine().setTimeScale(1);
    state::playButtonClick(engine());
    // The handler returns once the sequence is started; the reload itself follows ten seconds
    // later.
    startSequence(restartLater());
}

sk::Sequence GameFailScript::restartLater() {
    co_await sk::waitSeconds(10);
    // The index is read after the wait, so this reloads whichever scene is active by then.
    engine().scenes().load(engine().scenes().activeIndex());
}

void GameFailScript::HomeButtonClicked() {
    // The video is asked for before the scene changes, and the load below goes ahead whether or
    // not it is watched.
    ads::AdService::get().ShowRewardedAd(&GameFailScript::CompleteMethod);
    state::playButtonClick(engine());
    engine().setTimeScale(1);
    engine().scenes().load(state::kSceneMainMenu1);
}

void GameFailScript::ads() {
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&GameFailScript::InterstitialClosed);
}
