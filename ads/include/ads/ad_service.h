// The advert service: banner, interstitial and rewarded-video adverts. One per
// process, reachable from every scene through AdService::get(), because the
// adverts and their callbacks outlive the scene that asked for them.
//
// The game's calls (Start, ShowBannerAd, ShowInterstitialAd, ShowRewardedAd)
// all return at once; nothing in the game waits for an advert. This offline
// service shows the game's own adverts (house_ads.h) under the network name
// kNetworkName, drawn by the window from the advert layer (ad_layer.h).
//
// Callbacks. When an advert closes, its callback is queued and runs at the
// start of the next frame, before the physics steps: never inside the call
// that showed it, and also when the scene that asked has been replaced in the
// meantime. A callback must capture only what it needs (never a raw pointer to
// a behaviour); anything scene-bound goes through handles. Each runs on its
// own: a MissingReference or any other error it raises is logged and the
// callbacks after it still run.
//
//  - Interstitial: closed by its close button, the back key, or by itself after
//    `interstitialSeconds` of real time; the callback gets the network name.
//    No fill, or another full-screen advert already up: nothing is shown and
//    nothing is called back.
//  - Rewarded video: `rewardedSeconds` of real time with a countdown; watched
//    to the end the callback gets completed = true, skipped it gets false. No
//    fill, or another full-screen advert already up: the callback gets false at
//    the next frame boundary.
//  - Banner: stays up once shown (the game never hides it). No fill: none.
//
// Adverts count real (unscaled) time, since they run while the game is
// paused. Headless runs have nobody to press a button, so every advert ends
// when its time is up.
//
// Start logs that the service is ready; later calls do nothing. The house
// adverts need no preparation, so an advert asked for before Start (some
// screens do that) is shown just the same.
//
// The executable (or a test) attaches the service to its engine, which reads
// the settings (ad_settings.h). An engine that is destroyed while attached is
// never touched again: the advert on show and the callbacks still waiting are
// dropped with it, and the service waits for the next engine to be attached.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_layer.h"
#include "ads/ad_settings.h"
#include "engine/engine.h"

namespace ads {

// The name every callback receives as the advert network.
inline constexpr const char* kNetworkName = "Skarrowdelve House Ads";

using InterstitialCallback = std::function<void(const std::string& network)>;
using RewardedCallback = std::function<void(bool completed, const std::string& network)>;

// What the service has done since the process started (or since a scripted reset).
struct AdCounters {
    int bannerRequests = 0;
    int interstitialRequests = 0;
    int rewardedRequests = 0;
    int interstitialsShown = 0;
    int rewardedShown = 0;
    int noFills = 0;
    int refused = 0;         // asked for while another full-screen advert was up
    int callbacksRun = 0;    // including those that ended in an error
    int callbackErrors = 0;
};

class AdService {
public:
    static AdService& get();

    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // ---- the game's calls ----------------------------------------------------------------
    void Start();
    void ShowBannerAd(BannerPosition position, BannerType type);
    void ShowInterstitialAd(InterstitialCallback onClosed);
    void ShowRewardedAd(RewardedCallback onClosed);

    // ---- the executable's side ---------------------------------------------------------------
    // Hooks the service into `engine`'s frames (leaving any engine attached
    // before) with the settings of the given file (which must exist), the
    // default file (if there is one), or given values (tests).
    void attach(sk::Engine& engine);
    void attach(sk::Engine& engine, const std::string& settingsPath);
    void attach(sk::Engine& engine, const AdSettings& settings);
    // Unhooks from the engine; what is on show stays for the next engine.
    void detach();
    bool isAttached();
    bool isStarted() const { return started_; }
    const AdSettings& settings() const { return settings_; }
    static const std::string& networkName();

    // ---- the window's side ---------------------------------------------------------------------
    // What to draw.
    const AdLayer& layer();
    // True while a full-screen advert is up: every pointer event and key goes
    // to the service and none to the game.
    bool takesInput();
    // Offered every pointer event (reference pixels) before the scene's UI;
    // true if the advert layer took it.
    bool handlePointer(sk::UiEvent::Kind kind, sk::Vec2 position);
    // Offered every key press before the game's input; true if taken.
    bool handleKey(int code);

private:
    friend class ScriptedAds;

    struct Pending {
        AdKind kind = AdKind::None;
        bool completed = false;
        InterstitialCallback onInterstitial;
        RewardedCallback onRewarded;
    };
    class Listener : public sk::FrameListener {
    public:
        explicit Listener(AdService& s) : service_(s) {}
        void beginFrame() override { service_.onBeginFrame(); }

    private:
        AdService& service_;
    };

    AdService();
    void onBeginFrame();
    void runPending();
    void invoke(Pending& p);
    void finish(AdClosed closed);
    bool fills() const { return fillOverride_.value_or(settings_.fill); }
    // The engine gives its frame listeners no word when it goes away, so the
    // service keeps a handle to an off-scene object that lives exactly as long
    // as the engine and looks at it before it trusts the engine pointer.
    void noticeLostEngine();
    void resetForScript();

    Listener listener_;
    sk::Engine* engine_ = nullptr;
    sk::ObjectRef engineLifetime_;
    AdSettings settings_;
    bool started_ = false;

    AdLayer layer_;
    InterstitialCallback showingInterstitial_;
    RewardedCallback showingRewarded_;
    std::vector<Pending> pending_;
    std::vector<Pending> running_;
    AdCounters counters_;

    // Scripted viewers (ScriptedAds).
    std::optional<bool> fillOverride_;
    bool skipNextRewarded_ = false;
    bool skipCurrent_ = false;
};

}  // namespace ads
