// The garage: the five buses shown one at a time on the display spot, with the
// camera turning to each and the sky slowly turning behind. Locked buses are
// bought with cash earned from rewarded videos; Select on an owned bus stores
// it as "SelectedBus" and loads "Level" + "CurrentLevel".
//
// The display models are the fields Bus5 … Bus9 (Bus5 is bus 1), while the
// owned flags are "Bus2Status" … "Bus5Status": the two numberings differ on
// purpose, scenes and saves depend on both.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

class BusSelectionScriptNew : public sk::Behaviour {
    SK_TYPE(BusSelectionScriptNew, sk::Behaviour)
public:
    static constexpr int kBusCount = 5;
    static constexpr int kVideoReward = 500;

    sk::Ref<sk::TextLabel> cashText;
    sk::ObjectRef BuyButton;
    sk::ObjectRef Locked;
    sk::Array<int32_t> busPrices;  // bus n at index n - 2
    sk::Ref<sk::TextLabel> BusPriceText;
    sk::ObjectRef BuyDialog;
    sk::ObjectRef NotEnoughCashDialog;
    sk::ObjectRef leftButton, rightButton;
    sk::ObjectRef Bus5, Bus6, Bus7, Bus8, Bus9;
    sk::ObjectRef ballpos;
    sk::Array<sk::ObjectRef> ballTarget;  // the camera's look-at point for bus n at index n - 1

    static void describe(sk::TypeBuilder<BusSelectionScriptNew>& t);

    void onCreate() override;
    void onFirstFrame() override;
    void everyFrame() override;

    void LeftButtonClicked();
    void RightButtonClicked();
    void BuyButtonClicked();
    void YesButtonClickedBuyDialog();
    void NoButtonClickedBuyDialog();
    void OkButtonNotEnoughCash();
    void SelectButtonClicked();
    void VideoButtonClicked();
    void BackButtonClicked();

    // Run by name one frame after Select.
    void showAd();
    void loadLevel();

    // The advert callbacks: they run after the advert closes, possibly after
    // the garage has gone, so they hold handles, never the behaviour.
    static void InterstitialClosed(const std::string& advertiser);
    static void CompleteMethod(sk::SaveStore& store, const sk::Ref<sk::TextLabel>& cash, bool completed,
                               const std::string& advertiser);

    int shownBus() const { return currentBus; }

private:
    void BusStatus(int busNumber);
    void HideLockAndResetPriceAfterInApp();
    void HideLockedButtons();
    void ShowLockedButtons();
    void HideAllBuses();
    void showBus(int busNumber);
    sk::ObjectRef& model(int busNumber);
    int32_t priceOf(int busNumber) const { return busPrices[busNumber - 2]; }

    int currentBus = 1;
    int currentlevel = 0;
};

// A display turntable: turns its object about its own z axis, `speed` full
// turns per second of game time.
class BusRotation : public sk::Behaviour {
    SK_TYPE(BusRotation, sk::Behaviour)
public:
    float speed = 0;

    static void describe(sk::TypeBuilder<BusRotation>& t) { t.field("speed", &BusRotation::speed); }
    void everyFrame() override;
};
