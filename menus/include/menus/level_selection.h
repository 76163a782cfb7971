// The level selection: ten level buttons, each with a lock and up to three
// stars, rebuilt from the store every time the scene opens. A level button
// stores "CurrentLevel" (the 0-based index) and starts the loading screen;
// Back returns to "MainMenu 1". The list variant stores the entry's position
// + 1 and goes on to "Environment Selection".
//
// A locked level's button is kept from its press by the scene: its lock is a
// later sibling laid over it that takes the touch. The script itself refuses
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "menus/loading_screen.h"

class LevelSelectionScript : public sk::Behaviour {
    SK_TYPE(LevelSelectionScript, sk::Behaviour)
public:
    static constexpr int kLevelCount = 10;
    static constexpr int kHiddenOnChoice = 4;  // entries of buttondisabled hidden once a level is chosen

    sk::Array<sk::ObjectRef> locks;  // filled on the first frame from the children of "Locks"
    sk::Array<sk::ObjectRef> Stars;  // star holder of level index i; its children are the star icons
    int32_t selectedLevel = 0;       // index of the highest unlocked level (for the log)
    sk::Array<sk::ObjectRef> buttondisabled;
    sk::Ref<LoadingScreen> loadingscreenscript;

    static void describe(sk::TypeBuilder<LevelSelectionScript>& t);
    void onFirstFrame() override;

    void LevelButtonClicked(int level);
    void SelectButtonClicked();
    void BackButtonClicked();
    static void InterstitialClosed(const std::string& advertiser);
};

class LevelSelectionScriptScroll : public sk::Behaviour {
    SK_TYPE(LevelSelectionScriptScroll, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<LevelSelectionScriptScroll>& t);
    void onFirstFrame() override;

    void LevelButtonClicked(int level);
    void BackButtonClicked();
    static void InterstitialClosed(const std::string& advertiser);
};
