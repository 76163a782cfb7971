// The level controller.
#include "play/gameplay_script.h"

#include "ads/ad_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "play/level_result.h"
#include "play/pause_menu_script.h"
#include "play/time_format.h"
#include "state/keys.h"
#include "state/shared_statics.h"

// These statics outlive a scene, so onFirstFrame clears the two flags; the two counters change
// only when the level's table entry gives a value.
bool GameplayScript::isGameStarted = false;
bool GameplayScript::isGameComplete = false;
int32_t GameplayScript::countteleport = 0;
int32_t GameplayScript::cratecount = 0;

namespace {

// One row of level set-up. A -1 in teleport or crate leaves the matching static as it was: "Level
// 2" sets cratecount to 0 and does not touch countteleport.
struct LevelEntry {
    const char* label;
    int teleport;  // -1: not set by this level
    int crate;
    float seconds;
};

// The ten ball-run tracks, by the 0-based value of "CurrentLevel".
constexpr LevelEntry kLevelTable[10] = {
    {"Level 1", 0, -1, 90},  {"Level 2", -1, 0, 150}, {"Level 3", 1, -1, 180}, {"Level 4", -1, 1, 180},
    {"Level 5", -1, 2, 240}, {"Level 6", -1, 3, 300}, {"Level 7", 2, 4, 360},  {"Level 8", 3, -1, 420},
    {"Level 9", 4, -1, 480}, {"Level 10", 5, -1, 540},
};

}  // namespace

void GameplayScript::describe(sk::TypeBuilder<GameplayScript>& t) {
    t.field("GameButtons", &GameplayScript::GameButtons)
        .field("TimeText", &GameplayScript::TimeText)
        .field("LevelTime", &GameplayScript::LevelTime)
        .field("currentTime", &GameplayScript::currentTime)
        .field("leveltext", &GameplayScript::leveltext)
        .field("GameCompleteDialog", &GameplayScript::GameCompleteDialog)
        .field("GameFailDialog", &GameplayScript::GameFailDialog)
        .field("RewardText", &GameplayScript::RewardText)
        .field("star1", &GameplayScript::star1)
        .field("star2", &GameplayScript::star2)
        .field("star3", &GameplayScript::star3)
        .field("Levelballposition", &GameplayScript::Levelballposition)
        .field("pausedialouge", &GameplayScript::pausedialouge)
        .field("Levels", &GameplayScript::Levels)
        .field("Ball", &GameplayScript::Ball);
    // The names given to callLater in this class are spelled as they are registered here; keep the
    // two in step when renaming.
    t.op("ShowGameComplete", &GameplayScript::ShowGameComplete)
        .op("ShowGameOver", &GameplayScript::ShowGameOver)
        .op("GameCompleteForAdsCalling", &GameplayScript::GameCompleteForAdsCalling)
        .op("GameFailForAdsCalling", &GameplayScript::GameFailForAdsCalling)
        .op("HideGameButtons", &GameplayScript::HideGameButtons)
        .op("ShowGameButtons", &GameplayScript::ShowGameButtons)
        .op("pausebuttonclicked", &GameplayScript::pausebuttonclicked)
        .op("AdsCalling", &GameplayScript::AdsCalling)
        .op("pleasewaitImage", &GameplayScript::pleasewaitImage)
        .op("InterstitialClosed", &GameplayScript::InterstitialClosedOp);
}

void GameplayScript::onFirstFrame() {
    ended_ = false;
    auto& ads = ads::AdService::get();
    ads.Start();
    ads.ShowBannerAd(ads::BannerPosition::Bottom, ads::BannerType::Smart);

    const int i = engine().store().getInt(state::kCurrentLevel, state::kCurrentLevelDefaultSetUp);
    sk::log().print("currentlevel=", i);
    play::reportLevelSetUp(*this, i);

    Ball->setActive(true);
    isGameStarted = false;
    isGameComplete = false;
    HideGameButtons();

    // Guards the table and the scene arrays. Winning the last track stores 10, which falls
    // outside: then no level object is activated, the ball stays where the scene put it and
    // LevelTime keeps its scene value. Levels and Levelballposition need an entry for each index
    // used here.
    if (i >= 0 && i <= 9) {
        const LevelEntry& entry = kLevelTable[i];
        Levels[i]->setActive(true);
        leveltext->setText(entry.label);
        if (entry.teleport >= 0) countteleport = entry.teleport;
        if (entry.crate >= 0) cratecount = entry.crate;
        sk::log().print("currentLEVEL", i);
        Ball->transform().setPosition(Levelballposition[i]);
        LevelTime = entry.seconds;
    }
    // Runs after the table lookup so that the clock starts from the level's own time, or from the
    // scene's value outside the table.
    currentTime = LevelTime;
}

void GameplayScript::everyFrame() {
    // Written before the early return, so the stored time advances even while the level clock has
    // not started.
    engine().store().setFloat(state::kTime, static_cast<float>(time().fixedTime));
    if (!isGameStarted) return;
    // The frame that uses up the time still only updates the text and returns; the failure follows
    // on the next unpaused frame. With 0.01 s left and a 0.016 s frame, currentTime becomes
    // -0.006, the text reads "0 : 00", and the frame after that calls ShowGameOver.
    if (currentTime > 0 && !PauseMenuScript::isGamePaused) {
        currentTime -= deltaTime();
        TimeText->setText(play::ToMinuteSeconds(currentTime));
        return;
    }
    if (!isGameComplete && currentTime <= 0 && !PauseMenuScript::isGamePaused) ShowGameOver();
}

std::string GameplayScript::ToMinuteSeconds(float time) { return play::ToMinuteSeconds(time); }

void GameplayScript::hidePleaseWait() {
    sk::SceneObject& overlay = engine().require("please wait");
    overlay.require<sk::Image>().setEnabled(false);
    overlay.child(0).setActive(false);
}

// A kinematic body no longer responds to forces or collisions, which holds the player in place
// behind a dialog.
void GameplayScript::freezePlayer() { engine().requireWithTag("Player").require<sk::RigidBody>().setKinematic(true); }

void GameplayScript::ShowGameComplete() {
    // Comes before the ended_ test so that the overlay raised by pleasewaitImage is taken down
    // even when this ending is refused.
    hidePleaseWait();
    if (ended_) {
        // A level run ends once: a second ending (a late advert break, a second
        // finish) would store progress and stars again.
        sk::log().info("level already ended: completion refused");
        return;
    }
    ended_ = true;
    play::reportLevelWon(engine());
    sk::SaveStore& store = engine().store();
    const int T = store.getInt(state::kTotalLevels, state::kTotalLevelsDefault);
    const int c = store.getInt(state::kCurrentLevel, state::kCurrentLevelDefaultOnWin);
    // CurrentLevel counts from 0, so n is both the next track's index and the 1-based number of
    // the track just won. Winning index 0 stores 1 and rates level 1.
    const int n = c + 1;
    store.setInt(state::kCurrentLevel, n);
    RewardText->setText(std::to_string(state::PlayerControllerStatics::coinscore));
    StarClass::SetStars(store, n, currentTime, star1, star2, star3);
    sk::log().print("here Web are total levels", T);
    sk::log().print("here Web are current level", n);
    // Only a win that reaches the stored total raises it. With a total of 3, winning index 2 gives
    // n = 3 and stores 4; replaying index 0 gives n = 1 and leaves the total alone.
    if (n == T) store.setInt(state::kTotalLevels, n + 1);
    freezePlayer();
    isGameComplete = true;
    HideGameButtons();
    GameCompleteDialog->setActive(true);
    engine().require("GPSound").require<sk::AudioSource>().Stop();
    engine().require("LevelCompleteSound").require<sk::AudioSource>().Play();
    sk::log().print(store.getFloat(state::kTime, 0.0f));
}

// Unlike a win, a loss writes no progress or stars, so CurrentLevel still names the track that was
// lost.
void GameplayScript::ShowGameOver() {
    hidePleaseWait();
    if (ended_) {
        sk::log().info("level already ended: failure refused");
        return;
    }
    ended_ = true;
    play::reportLevelLost(engine());
    freezePlayer();
    isGameComplete = true;
    HideGameButtons();
    engine().require("GPSound").require<sk::AudioSource>().Stop();
    engine().require("LevelFailsound").require<sk::AudioSource>().Play();
    GameFailDialog->setActive(true);
}

// Spreads the ending over four seconds: the label at once, the advert request at 2 s, the waiting
// overlay at 3 s, and at 4 s ShowGameComplete, which removes the overlay. Keep the overlay step
// earlier than the last one, or it would be raised over the dialog and stay.
void GameplayScript::GameCompleteForAdsCalling() {
    engine().require("LevelEnd").require<sk::TextLabel>().setEnabled(true);
    callLater("AdsCalling", 2);
    callLater("pleasewaitImage", 3);
    callLater("ShowGameComplete", 4);
}

// Same timetable as the winning path, ending in ShowGameOver.
void GameplayScript::GameFailForAdsCalling() {
    engine().require("LevelFailed").require<sk::TextLabel>().setEnabled(true);
    callLater("AdsCalling", 2);
    callLater("pleasewaitImage", 3);
    callLater("ShowGameOver", 4);
}

void GameplayScript::HideGameButtons() {
    for (size_t i = 0; i < GameButtons.size(); ++i) GameButtons[i]->setActive(false);
}

void GameplayScript::ShowGameButtons() {
    for (size_t i = 0; i < GameButtons.size(); ++i) GameButtons[i]->setActive(true);
}

void GameplayScript::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}

void GameplayScript::AdsCalling() {
    auto& ads = ads::AdService::get();
    ads.Start();
    ads.ShowInterstitialAd(&GameplayScript::InterstitialClosed);
    // Both the winning and the failing path lead here, so both labels are checked. The scene must
    // hold "LevelEnd" and "LevelFailed" whichever way the level went.
    auto& end = engine().require("LevelEnd").require<sk::TextLabel>();
    if (end.enabled()) end.setEnabled(false);
    auto& failed = engine().require("LevelFailed").require<sk::TextLabel>();
    if (failed.enabled()) failed.setEnabled(false);
}

void GameplayScript::pleasewaitImage() {
    sk::SceneObject& overlay = engine().require("please wait");
    overlay.require<sk::Image>().setEnabled(true);
    overlay.child(0).setActive(true);
}

void GameplayScript::pausebuttonclicked() {
    auto& ads = ads::AdService::get();
    ads.Start();
    ads.ShowInterstitialAd(&GameplayScript::InterstitialClosed);
    freezePlayer();
    pausedialouge->setActive(true);
}

// Expects fScore >= sScore >= tScore, since the first limit reached decides. With limits 60, 30
// and 10, a score of 45 earns 2 stars and a score of 5 stores nothing.
void StarClass::SetStars(sk::SaveStore& store, int levelno, float score, float fScore, float sScore, float tScore) {
    sk::log().print("level : ", levelno, " Time : ", score, " f : ", fScore, " s : ", sScore, " t : ", tScore);
    const std::string key = state::levelStarsKey(levelno);
    const int p = store.getInt(key, 0);
    int rating = 0;
    if (score >= fScore) {
        rating = 3;
    } else if (score >= sScore) {
        // With 3 stars already stored, rating stays 0 and nothing is written. The else chain has
        // ended by then, so the score is not tried against the lower limit either.
        if (p < 3) rating = 2;
    } else if (score >= tScore) {
        if (p <= 1) rating = 1;
    }
    if (rating > 0) {
        store.setInt(key, rating);
        sk::log().print(rating, " Stars");
    }
}

void LevelManagerScript::onFirstFrame() { LevelParent = engine().find("Levels"); }
