// The level's two outcome screens, inactive until the level controller opens
// one: the completion screen shows the level's best star rating and offers Next
// and Home; the failure screen offers Restart (10 s later) and Home.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

class GameCompleteScript : public sk::Behaviour {
    SK_TYPE(GameCompleteScript, sk::Behaviour)
public:
    sk::Array<sk::ObjectRef> stars;  // the star images, entry 0 first, all inactive in the scene
    static int32_t currentLevel;     // "CurrentLevel" as last read by the screen
    // Next loads "Level1" while "CurrentLevel" names one of its tracks.
    static constexpr int32_t kLastTrackIndex = 9;

    static void describe(sk::TypeBuilder<GameCompleteScript>& t);
    void onFirstFrame() override;
    void NextButtonClicked();
    void HomeButtonClicked();
};

class GameFailScript : public sk::Behaviour {
    SK_TYPE(GameFailScript, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<GameFailScript>& t);
    void RestartButtonClicked();
    void HomeButtonClicked();
    void ads();
    static void InterstitialClosed(const std::string& network);
    static void CompleteMethod(bool completed, const std::string& advertiser);

private:
    sk::Sequence restartLater();
};
