// The advert service as the game meets it: callbacks at frame boundaries, no
// fills and refusals, how adverts end, the layer's hold on input, and engines
// that come and go.
#include <memory>

#include "ads_fixture.h"
#include "engine/input.h"
#include "engine/scene_manager.h"

namespace {

using adstest::AdsTest;
using ads::AdKind;
using sk::UiEvent;

// A std::string, so that the expected texts can be joined to literals with +.
const std::string kNet = ads::kNetworkName;

// Notes every physics step into the fixture's record, to show where in the
// frame a callback ran.
class StepProbe : public sk::Behaviour {
    SK_TYPE(StepProbe, sk::Behaviour)
public:
    // Borrowed, not owned. It must point at a live record before the first physics step, because
    // physicsStep uses it without a check.
    std::vector<std::string>* seen = nullptr;
    void physicsStep() override { seen->push_back(sk::toText("step in frame ", time().frameCount)); }
};

// A strip at 0, 0 that is 1280 wide and 50 high gives 640, 25.
sk::Vec2 centre(const ads::AdRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// Physics steps and callbacks write to the same record, so the order of its entries shows where in
// a frame a callback ran.
TEST_F(AdsTest, CallbacksRunAtTheNextFrameBoundaryBeforeThePhysicsSteps) {
    engine().createObject("probe").add<StepProbe>().seen = &seen;
    script.setFill(false);
    // Asked for from a button handler, as the screens do; the answer is known
    // at once (no fill) and still waits for the frame boundary.
    engine().queueHandler([&] {
        service.ShowRewardedAd(noteRewarded());
        seen.push_back("asked");
    });
    // A frame of 0.02 s holds one physics step, so each frame leaves exactly one step entry.
    frame(0.02f);
    frame(0.02f);
    // Frame 1 takes its step and then runs the queued handler, which asks; the answer comes in
    // frame 2, ahead of that frame's step.
    EXPECT_EQ(seen, (std::vector<std::string>{"step in frame 1", "asked",
                                              "rewarded False from " + kNet + " in frame 2", "step in frame 2"}));

    // An advert closed between frames calls back at the start of the next one.
    script.clearFill();
    seen.clear();
    service.ShowInterstitialAd(noteInterstitial());
    ASSERT_TRUE(script.skipCurrent());
    EXPECT_TRUE(seen.empty()) << "never inside the call that closed it";
    frame(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"interstitial from " + kNet + " in frame 3", "step in frame 3"}));
}

TEST_F(AdsTest, CallbacksOutliveTheSceneThatAskedAndAMissingReferenceStopsOnlyItsOwn) {
    // The garage asks for a video and leaves; its callback still writes its
    // line, then reaches for a label of the scene that is gone.
    engine().scenes().addCodeScene("BusSelection", [](sk::Engine& e) { e.createObject("CashText"); });
    engine().scenes().addCodeScene("LevelSelection", [](sk::Engine& e) { e.createObject("Levels"); });
    // Index 0 is BusSelection, added first, whose label the next line looks up.
    ASSERT_TRUE(engine().scenes().switchTo(0));
    sk::ObjectRef cash = engine().find("CashText");
    engine().queueHandler([&, cash] {
        // The callback holds its own copy of cash, because the handler that creates it has
        // finished long before the video ends.
        service.ShowRewardedAd([cash](bool completed, const std::string& network) {
            sk::log().print("Closed rewarded from: ", network, " -> Completed ", completed);
            cash->setActive(false);
        });
        engine().scenes().load("LevelSelection");
    });
    // Two frames are enough for the queued handler to run and for the scene it asks for to become
    // active.
    frame();
    frame();
    EXPECT_EQ(engine().scenes().activeName(), "LevelSelection");
    EXPECT_TRUE(script.isShowing()) << "the advert layer survives the scene load";

    // Ending the video queues its callback and frees the layer. The second request then meets no
    // fill and queues its own answer behind the first.
    ASSERT_TRUE(script.finishCurrent());
    script.setFill(false);
    service.ShowRewardedAd(noteRewarded("second"));
    frame();
    EXPECT_TRUE(world.logged("Closed rewarded from: " + kNet + " -> Completed True"));
    // The first callback writes its log line before it touches cash, so the line is there although
    // the callback fails. The second callback still runs in the same frame.
    EXPECT_TRUE(world.logged("error: ads: the rewarded video callback ended at a missing reference"));
    EXPECT_EQ(seen, (std::vector<std::string>{"second False from " + kNet + " in frame 3"}));
    EXPECT_EQ(script.counters().callbackErrors, 1);
    frame();
    // The callback that ended at the missing reference counts as run too, and the extra frame does
    // not try it again.
    EXPECT_EQ(script.counters().callbacksRun, 2) << "each callback runs once";
}

TEST_F(AdsTest, WithoutFillAnInterstitialCallsNothingBackAndAVideoReportsNotCompleted) {
    script.setFill(false);
    service.ShowBannerAd(ads::BannerPosition::Bottom, ads::BannerType::Smart);
    service.ShowInterstitialAd(noteInterstitial());
    service.ShowRewardedAd(noteRewarded());
    EXPECT_FALSE(script.isShowing());
    EXPECT_FALSE(script.bannerShown());
    // Longer than either default advert length, 5 s and 15 s, so a late interstitial callback
    // would have reached the record.
    engine().runSeconds(20);
    EXPECT_EQ(seen, (std::vector<std::string>{"rewarded False from " + kNet + " in frame 1"}));
    EXPECT_TRUE(world.logged("ads: interstitial: no fill"));
    EXPECT_TRUE(world.logged("ads: rewarded video: no fill"));
    // One for each request: banner, interstitial and video.
    EXPECT_EQ(script.counters().noFills, 3);
}

TEST_F(AdsTest, AFullScreenAdvertRefusesAnotherUntilItCloses) {
    service.ShowInterstitialAd(noteInterstitial("first"));
    service.ShowInterstitialAd(noteInterstitial("second"));
    service.ShowRewardedAd(noteRewarded("video"));
    frame();
    // The refused video answers at the next frame boundary, while the first interstitial is still
    // up and the second one stays silent.
    EXPECT_EQ(seen, (std::vector<std::string>{"video False from " + kNet + " in frame 1"}));
    EXPECT_EQ(script.current(), AdKind::Interstitial) << "the first advert stays up";
    // The second interstitial and the video.
    EXPECT_EQ(script.counters().refused, 2);

    // This close queues the first advert's callback for frame 2, which is why it comes after the
    // video's entry although it was asked for earlier.
    script.skipCurrent();
    engine().runSeconds(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"video False from " + kNet + " in frame 1",
                                              "first from " + kNet + " in frame 2"}))
        << "a refused interstitial is never called back";
    service.ShowRewardedAd(noteRewarded("after"));
    EXPECT_EQ(script.current(), AdKind::Rewarded) << "once closed, the next advert is shown";
}

class ShortAdverts : public AdsTest {
protected:
    // In order: fill, interstitial seconds, rewarded seconds. Lengths of 2 s and 3 s let the tests
    // stop just before and just after an advert's end.
    ads::AdSettings settings() const override { return {true, 2.0f, 3.0f}; }
};

TEST_F(ShortAdverts, AnInterstitialClosesItselfOnTheRealClockWhileTheGameIsPaused) {
    engine().setTimeScale(0);
    service.ShowInterstitialAd([](const std::string& network) {
        sk::log().print("Interstitial closed from: ", network, " -> Resume Game ");
    });
    // The countdown is rounded up: 2 at the start and still 1 with a tenth of a second left, so it
    // does not reach 0 while the advert is showing.
    EXPECT_EQ(service.layer().countdownSeconds(), 2);
    engine().runSeconds(1.9f);
    EXPECT_TRUE(script.isShowing());
    EXPECT_EQ(service.layer().countdownSeconds(), 1);
    // 1.9 s and 0.2 s make 2.1 s, so the two checks stand a tenth of a second on either side of
    // the 2 s end and do not depend on the exact frame.
    engine().runSeconds(0.2f);
    EXPECT_FALSE(script.isShowing());
    EXPECT_TRUE(world.logged("Interstitial closed from: Skarrowdelve House Ads -> Resume Game "));
    EXPECT_EQ(engine().time().time, 0.0) << "the game clock stood still throughout";
}

TEST_F(ShortAdverts, ARewardedVideoCompletesOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        std::function<void(AdsTest&)> viewer;  // acts once, while the video is up
        bool completed;
    };
    const Case cases[] = {
        {"watched to the end", [](AdsTest&) {}, true},
        {"skip button pressed",
         [](AdsTest& t) {
             // A full press takes both events: pointer down and pointer up at the button's centre.
             const sk::Vec2 p = centre(t.service.layer().buttonRect());
             EXPECT_TRUE(t.service.handlePointer(UiEvent::PointerDown, p));
             EXPECT_TRUE(t.service.handlePointer(UiEvent::PointerUp, p));
         },
         false},
        {"back key", [](AdsTest& t) { EXPECT_TRUE(t.service.handleKey(sk::key::kEscape)); }, false},
        {"scripted skip", [](AdsTest& t) { t.script.setNextRewardedOutcome(ads::RewardedOutcome::Skip); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one engine and one record, so the entries of the previous case have to
        // go first.
        seen.clear();
        bool scriptedFirst = std::string(c.name) == "scripted skip";
        // The scripted outcome applies to the next video, so it is set before the request; the
        // other viewers act on a video that is already up.
        if (scriptedFirst) c.viewer(*this);
        service.ShowRewardedAd(noteRewarded());
        EXPECT_STREQ(service.layer().buttonLabel(), "Skip");
        EXPECT_EQ(service.layer().countdownSeconds(), 3);
        engine().runSeconds(1.0f);
        if (!scriptedFirst) c.viewer(*this);
        engine().runSeconds(1.9f);
        // 1.0 s and 1.9 s have passed of a 3 s video. A skipped one has already reported, a
        // watched one has not, so an empty record must match the completed flag.
        EXPECT_EQ(seen.empty(), c.completed) << "a watched video is still running at 2.9 s";
        engine().runSeconds(0.2f);
        ASSERT_EQ(seen.size(), 1u);
        // Finding the text at position 0 means the entry starts with it. The frame number that
        // follows differs from case to case and is left out.
        EXPECT_EQ(seen[0].rfind(sk::toText("rewarded ", c.completed, " from ", kNet), 0), 0u) << seen[0];
        EXPECT_FALSE(script.isShowing());
    }
}

TEST_F(AdsTest, StartIsIdempotentAndAnAdvertBeforeStartIsShown) {
    service.ShowInterstitialAd(noteInterstitial());
    EXPECT_TRUE(script.isShowing());
    EXPECT_FALSE(service.isStarted());
    service.Start();
    service.Start();
    service.Start();
    EXPECT_TRUE(service.isStarted());
    // The ready line is written once for three calls to Start, which shows that the later two did
    // nothing more.
    EXPECT_EQ(world.loggedCount("ads: Skarrowdelve House Ads ready"), 1u);
}

TEST_F(AdsTest, AFullScreenAdvertTakesEveryPointerAndKeyAndTheBannerTakesTapsOnItsStrip) {
    service.ShowBannerAd(ads::BannerPosition::Bottom, ads::BannerType::Smart);
    // y counts upward from the bottom edge, so the strip covers 0 to 50: the tap at 25 falls
    // inside it, the one at 60 above.
    const ads::AdRect strip = service.layer().bannerRect();
    EXPECT_EQ(strip.y, 0.0f);
    EXPECT_EQ(strip.width, 1280.0f);
    EXPECT_EQ(strip.height, 50.0f);
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerDown, {640, 25}));
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerUp, {900, 300})) << "the banner's tap ends with it";
    EXPECT_FALSE(service.handlePointer(UiEvent::PointerDown, {640, 60})) << "above the strip is the game's";
    EXPECT_FALSE(service.handlePointer(UiEvent::PointerDrag, {640, 25})) << "a pedal's drag passing over";
    EXPECT_FALSE(service.takesInput());

    service.ShowInterstitialAd(noteInterstitial());
    const ads::AdRect close = service.layer().buttonRect();
    // Only a full-screen advert claims input as a whole; with just the banner up the same call
    // gave false.
    EXPECT_TRUE(service.takesInput());
    EXPECT_TRUE(service.handleKey('c'));
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerDown, centre(close)));
    // The drag to 300, 300 leaves the button. Coming back before the release does not make the
    // press valid again.
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerDrag, {300, 300}));
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerUp, centre(close)));
    EXPECT_TRUE(script.isShowing()) << "a press that slid off the button is no press";
    // A click beside the button is swallowed, so the game does not see it, but it does not close
    // the advert.
    EXPECT_TRUE(service.handlePointer(UiEvent::Click, {300, 300}));
    EXPECT_TRUE(script.isShowing());

    // The advert closes under a finger that is still down: its release is the advert's too.
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerDown, {300, 300}));
    script.finishCurrent();
    EXPECT_TRUE(service.handlePointer(UiEvent::PointerUp, {300, 300}));
    // Once that release is over, the same point belongs to the game again.
    EXPECT_FALSE(service.handlePointer(UiEvent::PointerDown, {300, 300}));
    EXPECT_FALSE(service.handleKey('c'));

    service.ShowInterstitialAd(noteInterstitial());
    // A single Click event on the button closes the advert just as a down and up pair does.
    EXPECT_TRUE(service.handlePointer(UiEvent::Click, centre(service.layer().buttonRect())));
    EXPECT_FALSE(script.isShowing());
    frame();
    // No frame has run in this test until now, so the callbacks of both interstitials were waiting
    // and run together here.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(AdsTest, ADestroyedEngineIsNeverTouched) {
    bool oldCallbackRan = false;
    auto first = std::make_unique<sk::Engine>();
    // From here the service works with an engine the test owns, so the test can destroy it while a
    // callback is still waiting.
    service.attach(*first, ads::AdSettings{});
    service.ShowBannerAd(ads::BannerPosition::Bottom, ads::BannerType::Smart);
    service.ShowInterstitialAd([&](const std::string&) { oldCallbackRan = true; });
    first->runFrames(3);
    script.skipCurrent();  // its callback is waiting for a frame that never comes
    // Destroying the engine is enough to detach the service: the advert layer is emptied and the
    // waiting callback is dropped, not kept for the next engine.
    first.reset();

    EXPECT_FALSE(service.isAttached());
    EXPECT_FALSE(script.isShowing());
    EXPECT_EQ(script.waitingCallbacks(), 0u);
    EXPECT_TRUE(world.logged("ads: the engine went away"));
    service.ShowRewardedAd(noteRewarded());  // with no engine: shown, and waits for one
    EXPECT_TRUE(script.isShowing());

    auto second = std::make_unique<sk::Engine>();
    service.attach(*second, ads::AdSettings{});
    // Sixteen seconds outlast the default 15 s video, so the one asked for without an engine plays
    // to its end here and reports, while the callback dropped with the first engine stays silent.
    second->runSeconds(16);
    EXPECT_FALSE(oldCallbackRan);
    EXPECT_EQ(seen.size(), 1u) << "the video shown between engines ran on the new one";
    // Here the service lets go while the engine still exists, the opposite order to the first
    // engine; both end unattached.
    service.detach();
    second.reset();
    EXPECT_FALSE(service.isAttached());
}

}  // namespace
