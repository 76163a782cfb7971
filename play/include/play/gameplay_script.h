// The level controller: one per level scene. It sets the level up on the first
// frame (which entry of the level table, where the player starts, how long the
// level may last), runs the level clock, and ends the level: ShowGameComplete
// stores progress and stars and opens the completion screen; ShowGameOver opens
// the failure screen. Mission scripts find it by type and call it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "state/shared_statics.h"

class GameplayScript : public sk::Behaviour {
    SK_TYPE(GameplayScript, sk::Behaviour)
public:
    // Scene fields, in the order a scene author sees them.
    sk::Array<sk::ObjectRef> GameButtons;  // in-level buttons, hidden and shown together
    sk::Ref<sk::TextLabel> TimeText;
    float LevelTime = 0;    // replaced on the first frame for levels of the table
    float currentTime = 0;  // remaining time; also the score of the star rating
    sk::Ref<sk::TextLabel> leveltext;
    sk::ObjectRef GameCompleteDialog;
    sk::ObjectRef GameFailDialog;
    sk::Ref<sk::TextLabel> RewardText;
    float star1 = 0, star2 = 0, star3 = 0;  // least remaining time for 3, 2 and 1 stars
    sk::Array<sk::Vec3> Levelballposition;
    sk::ObjectRef pausedialouge;
    sk::Array<sk::ObjectRef> Levels;
    sk::ObjectRef Ball;

    // Shared statics (one per process, reset on the controller's first frame).
    static bool isGameStarted;   // the clock may run
    static bool isGameComplete;  // the level has ended, won or lost
    static int32_t countteleport;
    static int32_t cratecount;

    static void describe(sk::TypeBuilder<GameplayScript>& t);

    void onFirstFrame() override;
    void everyFrame() override;

    void ShowGameComplete();
    void ShowGameOver();
    void GameCompleteForAdsCalling();
    void GameFailForAdsCalling();
    void HideGameButtons();
    void ShowGameButtons();
    void pausebuttonclicked();
    void AdsCalling();
    void pleasewaitImage();
    // The interstitial callback: only a log line, written even after the scene is gone.
    static void InterstitialClosed(const std::string& advertiser);
    static std::string ToMinuteSeconds(float time);

    // True once this level run has ended (won or lost); a second ending is refused.
    bool hasEnded() const { return ended_; }

private:
    void InterstitialClosedOp(const std::string& advertiser) { InterstitialClosed(advertiser); }
    void hidePleaseWait();
    void freezePlayer();
    bool ended_ = false;
};

namespace sk {
class SaveStore;
}

// Rates a won level and stores its stars; the stored rating never falls. The
// store is passed in: it belongs to the engine running the level.
class StarClass {
public:
    static void SetStars(sk::SaveStore& store, int levelno, float score, float fScore, float sScore, float tScore);
};

// Keeps the scene object "Levels" in LevelParent; nothing else.
class LevelManagerScript : public sk::Behaviour {
    SK_TYPE(LevelManagerScript, sk::Behaviour)
public:
    sk::ObjectRef LevelParent;
    static void describe(sk::TypeBuilder<LevelManagerScript>& t) { t.field("LevelParent", &LevelManagerScript::LevelParent); }
    void onFirstFrame() override;
};

// Holds the environment chosen in the environment selection (the value lives
// in state/, where the city's lighting reads it too).
class GameConstants : public state::GameConstantsStatics {};

// An empty marker component some scenes carry.
class GameConstant : public sk::Behaviour {
    SK_TYPE(GameConstant, sk::Behaviour)
};
