// The garage "BusSelection" from the content directory, played through its
// on-screen controls: browsing, buying, selecting, and cash from videos.
#include <gtest/gtest.h>

#include "engine/visual/camera_behaviours.h"
#include "engine/visual/sky.h"
#include "menu_world.h"
#include "menus/bus_selection.h"
#include "state/keys.h"

namespace {

using menutest::MenuWorld;

// Plays the garage scene by pressing its controls and checks what is shown, what the store holds
// and which scene follows. The fixture writes the cash before the scene opens, and from then on
// the store and the screen are compared after each press. Buying takes the price from the stored
// cash and writes the bus's status key, while selecting writes the chosen bus and loads the stored
// level. Scripted adverts decide how a video ends, so rewards can be tested without a real one.
// The last test hands the same path to a bot.
constexpr const char* kLeft = "Canvas/LeftArrow";
constexpr const char* kRight = "Canvas/RightArrow";
constexpr const char* kBuy = "Canvas/BuyButton";
constexpr const char* kLocked = "Canvas/Locked";
// The price lies under the lock, so it disappears with it. Tests that need the text while the lock
// is hidden read the script's label directly.
constexpr const char* kPrice = "Canvas/Locked/Price";
constexpr const char* kSelect = "Canvas/Select";
constexpr const char* kVideo = "Canvas/Video";
constexpr const char* kCash = "Canvas/Cash/Value";
constexpr const char* kBuyDialog = "Canvas/BuyDialog";
constexpr const char* kNoCashDialog = "Canvas/NotEnoughCashDialog";

// The menu world with the garage already open. A cash of -1 leaves the key unwritten, which
// differs from a stored 0.
struct Garage : MenuWorld {
    explicit Garage(int cash = -1) {
        // Written before the scene opens, because the cash label is filled from the store at that
        // point.
        if (cash >= 0) store().setInt(state::kUserCash, cash);
        open("BusSelection");
    }
    BusSelectionScriptNew& script() { return e.requireOfType<BusSelectionScriptNew>(); }
    // Presses the right arrow n - 1 times, so it only lands on bus n when the garage still shows
    // bus 1. For n = 1 it presses nothing.
    void showBus(int n) {
        for (int k = 1; k < n; ++k) press(kRight);
    }
    // Tests the image's enabled flag rather than whether its object is active, since the loading
    // image is switched on by its component.
    bool loadingShown() { return e.require("Canvas/Loading").require<sk::Image>().enabled(); }
};

TEST(Garage, OpensOnBusOneOwnedWithTheCashAfterASpace) {
    Garage g(1500);
    EXPECT_EQ(g.script().shownBus(), 1);
    EXPECT_EQ(g.text(kCash), " 1500");
    // Models are numbered four higher than the buses: bus 1 is Bus5 and bus 5 is Bus9.
    EXPECT_TRUE(g.shown("Buses/Bus5/Bus"));
    for (const char* hidden : {"Buses/Bus6", "Buses/Bus7", "Buses/Bus8", "Buses/Bus9", kLocked, kBuy, kLeft, kBuyDialog})
        EXPECT_FALSE(g.shown(hidden)) << hidden;
    EXPECT_TRUE(g.shown(kRight));
    EXPECT_FALSE(g.loadingShown());
    // Every model stands on the display spot.
    const sk::Vec3 spot = g.e.require("DisplaySpot").transform().position();
    // Goes through the parent by index, so the four hidden models are measured along with the
    // shown one.
    for (int n = 0; n < 5; ++n)
        EXPECT_NEAR(glm::distance(spot, g.e.require("Buses").child(n).transform().position()), 0, 1e-5) << n;
}

// The price of bus n (2..5) and a purse at that price or one below it.
struct BuyCase {
    int bus;
    int price;
    int cash;
};

// Tries the purchase at the exact price and, except for bus 4, at one below, where the dialog must
// change. Bus 3 at 1500 is sold and leaves 0, while at 1499 it is refused and nothing is written.
TEST(Garage, BuysAtThePriceAndRefusesOneBelow) {
    for (BuyCase c : {BuyCase{2, 500, 500}, BuyCase{2, 500, 499}, BuyCase{3, 1500, 1500}, BuyCase{3, 1500, 1499},
                      BuyCase{4, 3000, 3000}, BuyCase{5, 5000, 5000}, BuyCase{5, 5000, 4999}}) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " cash " << c.cash);
        Garage g(c.cash);
        g.showBus(c.bus);
        EXPECT_TRUE(g.shown(kLocked));
        EXPECT_EQ(g.text(kPrice), std::to_string(c.price) + " $");
        g.press(kBuy);
        const bool enough = c.cash >= c.price;
        EXPECT_EQ(g.shown(kBuyDialog), enough);
        EXPECT_EQ(g.shown(kNoCashDialog), !enough);
        // Either dialog hides both arrows, the Buy button and the lock.
        for (const char* hidden : {kLeft, kRight, kBuy, kLocked}) EXPECT_FALSE(g.shown(hidden)) << hidden;
        const std::string key = "Bus" + std::to_string(c.bus) + "Status";
        if (enough) {
            g.press("Canvas/BuyDialog/Yes");
            // The fallback -1 tells a key never written from a stored status, so the refused
            // branch can check that the key is still absent.
            EXPECT_EQ(g.store().getInt(key, -1), 1);
            EXPECT_EQ(g.store().getInt(state::kUserCash, -1), c.cash - c.price);
            EXPECT_EQ(g.text(kCash), std::to_string(c.cash - c.price));  // no leading space now
            // The price stays until the next arrow press; the lock and Buy stay hidden.
            EXPECT_EQ(g.script().BusPriceText->text, std::to_string(c.price) + " $");
            EXPECT_FALSE(g.shown(kLocked));
            EXPECT_FALSE(g.shown(kBuy));
            EXPECT_FALSE(g.shown(kBuyDialog));
            EXPECT_TRUE(g.shown(kLeft));
        } else {
            g.press("Canvas/NotEnoughCashDialog/Ok");
            EXPECT_EQ(g.store().getInt(key, -1), -1);
            EXPECT_EQ(g.store().getInt(state::kUserCash, -1), c.cash);
            EXPECT_EQ(g.text(kCash), " " + std::to_string(c.cash));
            for (const char* back : {kLeft, kBuy, kLocked}) EXPECT_TRUE(g.shown(back)) << back;
            // The right arrow comes back on buses 2 to 4 but not on bus 5, which is the last.
            EXPECT_EQ(g.shown(kRight), c.bus != 5);
        }
    }
}

// Walks to the last bus, then opens both dialogs on bus 4 and closes them without buying.
TEST(Garage, ArrowsStopAtTheEndsAndHideUnderEitherDialog) {
    Garage g(0);
    EXPECT_FALSE(g.shown(kLeft));
    g.showBus(5);
    EXPECT_EQ(g.script().shownBus(), 5);
    EXPECT_FALSE(g.shown(kRight));
    EXPECT_TRUE(g.shown("Buses/Bus9/Bus"));
    EXPECT_FALSE(g.shown("Buses/Bus8"));
    g.press(kLeft);
    EXPECT_EQ(g.script().shownBus(), 4);
    EXPECT_TRUE(g.shown(kRight));
    // Under the not-enough-cash dialog both arrows stay hidden, frame after frame.
    g.press(kBuy);
    // Several more frames run so that an update which switches the arrows back on each frame would
    // be caught.
    g.world.frames(10);
    EXPECT_FALSE(g.shown(kLeft));
    EXPECT_FALSE(g.shown(kRight));
    // Pressing a hidden control reports false, so no tap reaches the garage.
    EXPECT_FALSE(g.player.press(kRight));
    g.press("Canvas/NotEnoughCashDialog/Ok");
    EXPECT_TRUE(g.shown(kLeft) && g.shown(kRight) && g.shown(kLocked) && g.shown(kBuy));
    // No of the buy dialog brings everything back too.
    g.store().setInt(state::kUserCash, 10000);
    // The cash was changed in the store while the scene was open, and the dialog already follows
    // it: 10000 covers the 3000 for bus 4, so Buy now offers the purchase.
    g.press(kBuy);
    EXPECT_TRUE(g.shown(kBuyDialog));
    EXPECT_FALSE(g.shown(kLeft) || g.shown(kRight));
    g.press("Canvas/BuyDialog/No");
    EXPECT_TRUE(g.shown(kLeft) && g.shown(kRight) && g.shown(kLocked) && g.shown(kBuy));
    EXPECT_EQ(g.store().getInt("Bus4Status", -1), -1);
}

// Stores values other than 1 for the first bus and checks that it can still be selected and that
// its key is left as it was.
TEST(Garage, BusOneIsNeverLockedWhateverItsKeyHolds) {
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        MenuWorld w;
        w.store().setInt("Bus1Status", stored);
        w.store().setInt(state::kCurrentLevel, 12);
        w.open("BusSelection");
        // Going to bus 2 and back makes the garage work out the lock for bus 1 again, beyond what
        // it did on opening.
        w.press(kRight);
        w.press(kLeft);
        EXPECT_FALSE(w.shown(kLocked));
        EXPECT_FALSE(w.shown(kBuy));
        EXPECT_EQ(w.e.requireOfType<BusSelectionScriptNew>().BusPriceText->text, "");
        w.press(kSelect);
        EXPECT_EQ(w.store().getInt(state::kSelectedBus, -1), 1);
        // The fallback is -9 because -1 is one of the stored values, and a missing key must not
        // pass for it.
        EXPECT_EQ(w.store().getInt("Bus1Status", -9), stored);
        w.world.frames(3);
        EXPECT_EQ(w.e.scenes().activeName(), "Level12");
    }
}

// Bus 3 costs 1500, so the two purses fall on either side of the price. Both end in a dialog, with
// no bus stored and no loading image.
TEST(Garage, SelectOnALockedBusActsAsBuy) {
    for (int cash : {1500, 1499}) {
        SCOPED_TRACE(cash);
        Garage g(cash);
        g.showBus(3);
        g.press(kSelect);
        EXPECT_EQ(g.shown(kBuyDialog), cash >= 1500);
        EXPECT_EQ(g.shown(kNoCashDialog), cash < 1500);
        EXPECT_FALSE(g.shown(kLeft) || g.shown(kRight) || g.shown(kLocked) || g.shown(kBuy));
        EXPECT_EQ(g.store().getInt(state::kSelectedBus, -1), -1);
        EXPECT_FALSE(g.loadingShown());
    }
}

// Buys bus 2 with 600, leaving 100, then follows Select frame by frame: the bus is stored and the
// image shown first, the advert is asked for next, then the level.
TEST(Garage, ABoughtBusIsSelectedAndItsLevelLoadsTwoFramesLater) {
    Garage g(600);
    g.store().setInt(state::kCurrentLevel, 14);
    g.press(kRight);
    g.press(kBuy);
    g.press("Canvas/BuyDialog/Yes");
    EXPECT_EQ(g.text(kCash), "100");
    // Browsing never writes the selected bus; the next arrow press clears the price.
    g.press(kRight);
    EXPECT_EQ(g.text(kPrice), "1500 $");
    g.press(kLeft);
    EXPECT_FALSE(g.shown(kLocked));
    EXPECT_EQ(g.script().BusPriceText->text, "");
    EXPECT_EQ(g.store().getInt(state::kSelectedBus, -1), -1);
    // Compared as a difference, so requests made before Select do not matter.
    const int requests = g.ads.counters().interstitialRequests;
    // The player's own press leaves the frames to the test, which is what lets each step below be
    // checked after exactly one frame.
    ASSERT_TRUE(g.player.press(kSelect));
    g.world.frames(1);
    EXPECT_EQ(g.store().getInt(state::kSelectedBus, -1), 2);
    EXPECT_TRUE(g.loadingShown());
    EXPECT_EQ(g.ads.counters().interstitialRequests, requests);
    g.world.frames(1);  // showAd
    EXPECT_EQ(g.ads.counters().interstitialRequests, requests + 1);
    g.world.frames(1);  // loadLevel asks; the switch comes between frames
    EXPECT_EQ(g.e.scenes().activeName(), "BusSelection");
    // The load was asked for in the frame before, and the scene changes only as this one runs.
    g.world.frames(1);
    EXPECT_EQ(g.e.scenes().activeName(), "Level14");
    EXPECT_TRUE(g.standIn());
}

// With no level stored the number reads as 0, and "Level0" is not a scene in the list. The failed
// load leaves the garage open, but the bus was already stored and the loading image stays on.
TEST(Garage, WithoutACurrentLevelSelectAsksForLevel0AndTheGarageStaysUnderItsLoadingImage) {
    Garage g;
    g.press(kSelect);
    g.world.frames(4);
    EXPECT_TRUE(g.world.logged("cannot load scene 'Level0': it is not in the build list"));
    EXPECT_EQ(g.e.scenes().activeName(), "BusSelection");
    EXPECT_TRUE(g.loadingShown());
    EXPECT_EQ(g.store().getInt(state::kSelectedBus, -1), 1);
}

// A completed video turns 200 into 700 and rewrites the label without the space. A skipped one
// leaves both the stored 200 and the label from opening, space included.
TEST(Garage, AWatchedVideoAddsFiveHundredAndASkippedOneNothing) {
    struct Case {
        ads::RewardedOutcome outcome;
        const char* line;
        int cashAfter;
        const char* label;
    };
    for (Case c : {Case{ads::RewardedOutcome::Complete, "Closed rewarded from: Skarrowdelve House Ads -> Completed True", 700, "700"},
                   Case{ads::RewardedOutcome::Skip, "Closed rewarded from: Skarrowdelve House Ads -> Completed False", 200, " 200"}}) {
        SCOPED_TRACE(c.line);
        Garage g(200);
        g.ads.setNextRewardedOutcome(c.outcome);
        g.press(kVideo);
        EXPECT_EQ(g.e.require("buttonclick").require<sk::AudioSource>().playCount(), 1);
        // Only the completed video is still showing here and has to be finished by hand. The
        // skipped one needs no such call.
        if (c.outcome == ads::RewardedOutcome::Complete) {
            EXPECT_TRUE(g.ads.isShowing());
            // The video takes every touch while it plays.
            EXPECT_TRUE(g.player.press(kRight));
            // The press was accepted by the player, but after a frame the garage still shows bus
            // 1.
            g.world.frames(1);
            EXPECT_EQ(g.script().shownBus(), 1);
            g.ads.finishCurrent();
        }
        // The result is checked after these frames, once the reward has reached the store and the
        // label.
        g.world.frames(2);
        EXPECT_TRUE(g.world.logged(c.line));
        EXPECT_EQ(g.store().getInt(state::kUserCash, -1), c.cashAfter);
        EXPECT_EQ(g.text(kCash), c.label);
    }
}

// Goes from 0 to 500 by video and back to 0 by buying bus 2. Both steps write the label without
// the leading space.
TEST(Garage, ARewardThenAPurchaseLeaveTheBareNumber) {
    Garage g(0);
    g.press(kVideo);
    g.ads.finishCurrent();
    g.world.frames(2);
    EXPECT_EQ(g.text(kCash), "500");
    g.press(kRight);
    g.press(kBuy);
    ASSERT_TRUE(g.shown(kBuyDialog));
    g.press("Canvas/BuyDialog/Yes");
    EXPECT_EQ(g.text(kCash), "0");
    EXPECT_EQ(g.store().getInt("Bus2Status", -1), 1);
}

// Look points carry the bus's own number, unlike the models. The sky's angle is compared with the
// engine's clock, so frames run while opening and pressing count too.
TEST(Garage, TheCameraTurnsToTheShownBusAndTheSkyTurnsAtThreeDegreesASecond) {
    Garage g(0);
    auto& look = g.e.requireOfType<sk::SmoothLookAt>();
    EXPECT_EQ(look.target.get(), g.e.find("LookPoints/Bus1"));
    g.press(kRight);
    EXPECT_EQ(look.target.get(), g.e.find("LookPoints/Bus2"));
    g.world.frames(58);
    EXPECT_NEAR(sk::activeSky(g.e)->rotation(), 3 * g.e.time().time, 1e-3);
    // 58 frames of a sixtieth of a second give 2.9 degrees, and the frames run before them push
    // the angle above that.
    EXPECT_GT(sk::activeSky(g.e)->rotation(), 2.9f);
}

TEST(Garage, TurntablesTurnTheirBusAboutTheVertical) {
    Garage g(0);
    sk::SceneObject& bus = g.e.require("Buses/Bus5/Bus");
    const sk::Vec3 up0 = bus.transform().up();
    const sk::Vec3 fwd0 = bus.transform().forward();
    // With up vertical, forward is level, so the angle between two forward directions equals the
    // turn about the vertical.
    EXPECT_NEAR(up0.y, 1, 1e-5);
    const float speed = g.e.require("Buses/Bus5").require<BusRotation>().speed;
    ASSERT_GT(speed, 0);
    g.world.frames(60);
    EXPECT_NEAR(bus.transform().up().y, 1, 1e-4);
    // Rounding can push the dot product slightly past 1, where acos gives NaN, hence the clamp.
    // The result lies between 0 and 180 degrees, so the comparison only works for speeds below
    // 0.5. A speed of 0.1 would give 36 degrees.
    const float turned = glm::degrees(std::acos(glm::clamp(glm::dot(fwd0, bus.transform().forward()), -1.f, 1.f)));
    EXPECT_NEAR(turned, 360 * speed, 0.5f);
}

// The scene has already changed while the advert is still showing, so loading does not wait for it
// to close.
TEST(Garage, BackAsksForAnInterstitialAndLoadsTheLevelSelection) {
    Garage g(0);
    g.press("Canvas/Back");
    EXPECT_EQ(g.ads.counters().interstitialRequests, 1);
    EXPECT_TRUE(g.ads.isShowing());
    EXPECT_EQ(g.e.scenes().activeName(), "LevelSelection") << g.world.logText();
}

}  // namespace

namespace {

// No cash is stored, so the bot has to earn it: one video gives 500, bus 2 costs 500, and 0 is
// left.
TEST(GarageBot, WatchesAVideoBuysBusTwoAndSelectsItForTheStoredRoute) {
    MenuWorld w;
    sktools::registerStandardBots();
    w.store().setInt(state::kCurrentLevel, 11);
    w.open("BusSelection");
    sktools::BotRunner bot(w.e, sktools::findBot("menu-routes"));
    // Stops after 3600 frames, so a bot that gets stuck fails the scene check below instead of
    // running forever.
    for (int i = 0; i < 60 * 60 && w.e.scenes().activeName() == "BusSelection"; ++i) w.world.frames(1);
    w.world.frames(2);
    EXPECT_EQ(w.e.scenes().activeName(), "Level11");
    EXPECT_EQ(w.store().getInt(state::kSelectedBus, -1), 2);
    EXPECT_EQ(w.store().getInt("Bus2Status", -1), 1);
    EXPECT_EQ(w.store().getInt(state::kUserCash, -1), 0);
    EXPECT_TRUE(w.world.logged("bot: handing over to play in Level11"));
}

}  // namespace
