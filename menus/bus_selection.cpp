/*
 * Runs a screen where buses are browsed, bought and chosen for a level. currentBus ties the parts
 * together: the arrow handlers change it through showBus, which swaps the visible model and
 * refreshes the lock and price, while everyFrame reads it to aim the camera and set the arrows.
 * Cash and ownership live in the save store and are read again at each click, so purchases and
 * video rewards meet there. Selecting an owned bus stores the choice, then reaches the level in
 * two deferred steps, showAd and loadLevel. A small second behaviour spins its object.
 */
#include "menus/bus_selection.h"

#include "ads/ad_service.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/visual/camera_behaviours.h"
#include "engine/visual/sky.h"
#include "state/button_click.h"
#include "state/keys.h"
#include "state/scenes.h"

namespace {

// Degrees the sky turns per second of game time.
constexpr double kSkyDegreesPerSecond = 3;

std::string decimal(int v) { return std::to_string(v); }

}  // namespace

void BusSelectionScriptNew::describe(sk::TypeBuilder<BusSelectionScriptNew>& t) {
    t.field("cashText", &BusSelectionScriptNew::cashText)
        .field("BuyButton", &BusSelectionScriptNew::BuyButton)
        .field("Locked", &BusSelectionScriptNew::Locked)
        .field("busPrices", &BusSelectionScriptNew::busPrices)
        .field("BusPriceText", &BusSelectionScriptNew::BusPriceText)
        .field("BuyDialog", &BusSelectionScriptNew::BuyDialog)
        .field("NotEnoughCashDialog", &BusSelectionScriptNew::NotEnoughCashDialog)
        .field("leftButton", &BusSelectionScriptNew::leftButton)
        .field("rightButton", &BusSelectionScriptNew::rightButton)
        .field("Bus5", &BusSelectionScriptNew::Bus5)
        .field("Bus6", &BusSelectionScriptNew::Bus6)
        .field("Bus7", &BusSelectionScriptNew::Bus7)
        .field("Bus8", &BusSelectionScriptNew::Bus8)
        .field("Bus9", &BusSelectionScriptNew::Bus9)
        .field("ballpos", &BusSelectionScriptNew::ballpos)
        .field("ballTarget", &BusSelectionScriptNew::ballTarget);
    // showAd and loadLevel are registered beside the button handlers because callLater finds them
    // by these names; renaming one means changing its callLater string too.
    t.op("LeftButtonClicked", &BusSelectionScriptNew::LeftButtonClicked)
        .op("RightButtonClicked", &BusSelectionScriptNew::RightButtonClicked)
        .op("BuyButtonClicked", &BusSelectionScriptNew::BuyButtonClicked)
        .op("YesButtonClickedBuyDialog", &BusSelectionScriptNew::YesButtonClickedBuyDialog)
        .op("NoButtonClickedBuyDialog", &BusSelectionScriptNew::NoButtonClickedBuyDialog)
        .op("OkButtonNotEnoughCash", &BusSelectionScriptNew::OkButtonNotEnoughCash)
        .op("SelectButtonClicked", &BusSelectionScriptNew::SelectButtonClicked)
        .op("VideoButtonClicked", &BusSelectionScriptNew::VideoButtonClicked)
        .op("BackButtonClicked", &BusSelectionScriptNew::BackButtonClicked)
        .op("showAd", &BusSelectionScriptNew::showAd)
        .op("loadLevel", &BusSelectionScriptNew::loadLevel);
}

void BusSelectionScriptNew::onCreate() {
    // The leading space is only ever shown before the first purchase or reward.
    std::string text = " ";
    text += decimal(engine().store().getInt(state::kUserCash, 0));
    cashText->setText(text);
}

// Starts from bus 1 whatever kSelectedBus holds, and puts all five models on the same spot, so
// which one is seen depends on the active flags alone.
void BusSelectionScriptNew::onFirstFrame() {
    currentBus = 1;
    Bus5->setActive(true);
    const sk::Vec3 spot = ballpos->transform().position();
    for (int n = 1; n <= kBusCount; ++n) model(n)->transform().setPosition(spot);
}

void BusSelectionScriptNew::everyFrame() {
    // ballTarget counts from 0 and buses from 1, so bus 3 looks at ballTarget[2]. The target is
    // set again each frame, so a change of currentBus needs no call to the camera.
    engine().requireOfType<sk::SmoothLookAt>().SetTarget(ballTarget[currentBus - 1]);

    sk::Sky* sky = sk::activeSky(engine());
    if (!sky) throw sk::MissingReference("no sky in the scene");
    // The angle comes from total game time rather than from adding up frame steps, so it doesn't
    // depend on the frame rate: at 10 seconds it is 30 degrees.
    sky->setRotation(static_cast<float>(kSkyDegreesPerSecond * engine().time().time));

    // While a dialog is open the arrows are left alone, so they stay hidden as HideLockedButtons
    // put them. Once both are closed, this also corrects handlers that switch both arrows on: at
    // bus 1 the left one goes off again.
    if (!BuyDialog->activeSelf() && !NotEnoughCashDialog->activeSelf()) {
        leftButton->setActive(currentBus != 1);
        rightButton->setActive(currentBus != kBusCount);
    }
}

// Maps a bus number to its field, four higher in name: bus 3 gives Bus7. Numbers outside 1 to
// kBusCount throw, so loops over the models must start at 1.
sk::ObjectRef& BusSelectionScriptNew::model(int busNumber) {
    switch (busNumber) {
        case 1: return Bus5;
        case 2: return Bus6;
        case 3: return Bus7;
        case 4: return Bus8;
        case 5: return Bus9;
        default: throw sk::MissingReference("no display model for bus " + decimal(busNumber));
    }
}

void BusSelectionScriptNew::HideAllBuses() {
    for (int n = 1; n <= kBusCount; ++n) model(n)->setActive(false);
}

// Expects a number from 1 to kBusCount, which the arrow handlers ensure by testing currentBus
// before they step. The shown model keeps its position; the other four are put back on the spot.
void BusSelectionScriptNew::showBus(int busNumber) {
    HideAllBuses();
    model(busNumber)->setActive(true);
    const sk::Vec3 spot = ballpos->transform().position();
    for (int n = 1; n <= kBusCount; ++n)
        if (n != busNumber) model(n)->transform().setPosition(spot);
    currentBus = busNumber;
    BusStatus(busNumber);
}

void BusSelectionScriptNew::RightButtonClicked() {
    state::playButtonClick(engine());
    if (currentBus < kBusCount) showBus(currentBus + 1);
}

void BusSelectionScriptNew::LeftButtonClicked() {
    state::playButtonClick(engine());
    if (currentBus > 1) showBus(currentBus - 1);
}

void BusSelectionScriptNew::BusStatus(int busNumber) {
    // Bus 1 is owned from the start and has no price: priceOf subtracts 2, so it must not be
    // reached with 1.
    if (busNumber == 1) {
        HideLockAndResetPriceAfterInApp();
        return;
    }
    // A bus with no saved status reads as 0, which means locked. A value other than 0 or 1 leaves
    // the lock, button and price as they were.
    const int status = engine().store().getInt(state::busStatusKey(busNumber), 0);
    sk::log().print(status);
    if (status == 1) {
        HideLockAndResetPriceAfterInApp();
    } else if (status == 0) {
        Locked->setActive(true);
        BuyButton->setActive(true);
        // For bus 4 the price is busPrices[2]; if that holds 900, the label reads "900 $".
        BusPriceText->setText(decimal(priceOf(busNumber)) + " $");
    }
}

void BusSelectionScriptNew::HideLockAndResetPriceAfterInApp() {
    if (Locked) Locked->setActive(false);
    if (BuyButton) BuyButton->setActive(false);
    if (BusPriceText) BusPriceText->setText("");
}

void BusSelectionScriptNew::HideLockedButtons() {
    BuyButton->setActive(false);
    Locked->setActive(false);
    leftButton->setActive(false);
    rightButton->setActive(false);
}

void BusSelectionScriptNew::ShowLockedButtons() {
    BuyButton->setActive(true);
    Locked->setActive(true);
    leftButton->setActive(true);
    rightButton->setActive(true);
}

void BusSelectionScriptNew::BuyButtonClicked() {
    state::playButtonClick(engine());
    const int cash = engine().store().getInt(state::kUserCash, 0);
    // Having exactly the price is enough: 500 in cash against a price of 500 opens the buy dialog.
    // Nothing is spent until Yes is clicked there.
    if (cash < priceOf(currentBus))
        NotEnoughCashDialog->setActive(true);
    else
        BuyDialog->setActive(true);
    HideLockedButtons();
}

void BusSelectionScriptNew::YesButtonClickedBuyDialog() {
    state::playButtonClick(engine());
    BuyDialog->setActive(false);
    // Only the arrows come back. The lock and buy button, hidden when the dialog opened, stay
    // hidden because the bus is now owned.
    leftButton->setActive(true);
    rightButton->setActive(true);
    sk::SaveStore& store = engine().store();
    store.setInt(state::busStatusKey(currentBus), 1);
    // The balance is read afresh rather than kept from the buy click, so a reward booked in
    // between is counted. With 1200 stored and a price of 700, 500 is written back and shown.
    const int cash = store.getInt(state::kUserCash, 0) - priceOf(currentBus);
    store.setInt(state::kUserCash, cash);
    cashText->setText(decimal(cash));
}

void BusSelectionScriptNew::NoButtonClickedBuyDialog() {
    state::playButtonClick(engine());
    BuyDialog->setActive(false);
    ShowLockedButtons();
}

void BusSelectionScriptNew::OkButtonNotEnoughCash() {
    state::playButtonClick(engine());
    NotEnoughCashDialog->setActive(false);
    ShowLockedButtons();
}

void BusSelectionScriptNew::SelectButtonClicked() {
    state::playButtonClick(engine());
    sk::SaveStore& store = engine().store();
    // A bus that isn't owned is sent down the purchase path, and neither the selection nor the
    // level load happens. Bus 1 skips the status test.
    if (currentBus != 1 && store.getInt(state::busStatusKey(currentBus), 0) != 1) {
        BuyButtonClicked();
        return;
    }
    store.setInt(state::kSelectedBus, currentBus);
    // Kept in a member because loadLevel runs later and takes no arguments.
    currentlevel = store.getInt(state::kCurrentLevel, 0);
    engine().require("Loading").require<sk::Image>().setEnabled(true);
    // Deferred so that the loading image, enabled just above, can appear before the advert is
    // asked for.
    callLater("showAd", 0);
}

// The level load is queued without waiting for the advert to close; InterstitialClosed only logs,
// so no step depends on it being called.
void BusSelectionScriptNew::showAd() {
    ads::AdService::get().ShowInterstitialAd(&BusSelectionScriptNew::InterstitialClosed);
    callLater("loadLevel", 0);
}

void BusSelectionScriptNew::loadLevel() { engine().scenes().load(state::levelSceneName(currentlevel)); }

void BusSelectionScriptNew::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}

// Static, with the store and label passed in, so it needs no live behaviour. An advert that wasn't
// completed leaves the cash untouched.
void BusSelectionScriptNew::CompleteMethod(sk::SaveStore& store, const sk::Ref<sk::TextLabel>& cash,
                                           bool completed, const std::string& advertiser) {
    sk::log().print("Closed rewarded from: ", advertiser, " -> Completed ", completed);
    if (!completed) return;
    // Adds to the balance as it stands when the advert ends, not when it was requested, so a
    // purchase made meanwhile isn't undone: 200 becomes 700. It is stored before the label is
    // touched.
    const int value = store.getInt(state::kUserCash, 0) + kVideoReward;
    store.setInt(state::kUserCash, value);
    cash->setText(decimal(value));
}

void BusSelectionScriptNew::VideoButtonClicked() {
    auto& service = ads::AdService::get();
    service.Start();
    // The store belongs to the engine, and the advert service drops every
    // waiting callback when its engine goes, so the store outlives the
    // callback: a reward that lands after the garage has gone is still booked.
    sk::SaveStore* store = &engine().store();
    sk::Ref<sk::TextLabel> label = cashText;
    service.ShowRewardedAd([store, label](bool completed, const std::string& advertiser) {
        CompleteMethod(*store, label, completed, advertiser);
    });
    state::playButtonClick(engine());
}

// Leaves without storing a selection, so kSelectedBus keeps its earlier value. The scene load is
// requested straight after the advert, not from its callback.
void BusSelectionScriptNew::BackButtonClicked() {
    state::playButtonClick(engine());
    auto& service = ads::AdService::get();
    service.Start();
    service.ShowInterstitialAd(&BusSelectionScriptNew::InterstitialClosed);
    engine().scenes().load(state::kSceneLevelSelection);
}

void BusRotation::everyFrame() {
    // Scaling by the frame's time keeps the rate the same at any frame rate: a speed of 0.5 over a
    // 0.02 second frame turns 3.6 degrees. A negative speed turns it the other way.
    transform().rotate(sk::Vec3(0, 0, deltaTime() * 360 * speed), sk::Space::Self);
}
