// The main menu "MainMenu 1": Play, More apps and Quit, the rate dialog that
// comes on every third opening until the player has agreed to rate once, and
// the exit dialog that the back key or Quit opens, each time with an
// interstitial advert.
#pragma once

#include <string>

#include "engine/engine.h"

class MainMenuScriptNew : public sk::Behaviour {
    SK_TYPE(MainMenuScriptNew, sk::Behaviour)
public:
    sk::ObjectRef MainMenuButtons;
    sk::ObjectRef RateUsDialog;
    sk::ObjectRef ExitDialog;

    // The store links are built from these.
    static constexpr const char* kPackageId = "com.qorlin.skarrowdelve";
    static constexpr const char* kPublisherName = "Plumwick";
    static std::string gamePageUrl();       // "market://details?id=" + package id
    static std::string publisherPageUrl();  // "market://search?q=pub:" + publisher

    static void describe(sk::TypeBuilder<MainMenuScriptNew>& t);
    void onFirstFrame() override;
    void everyFrame() override;

    void PlayButtonClicked();
    void MoreAppsButtonClicked();
    void QuitButtonClicked();
    void LikeButtonClicked();
    void LaterButtonClicked();
    void YesButtonClicked();
    void NoButtonClicked();

    // The interstitial callback: a log line only, written even after the menu is gone.
    static void InterstitialClosed(const std::string& advertiser);

private:
    void ShowRateDialog();
    void ShowExitDialog();
};
