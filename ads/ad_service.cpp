// The offline advert service: requests, the frame-boundary callbacks, and the
// link to the running engine.
#include "ads/ad_service.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"

#include <exception>
#include <new>

#include "engine/handle.h"
#include "engine/log.h"

namespace ads {
namespace {

// Opens adverts for the game and delivers their callbacks at frame boundaries. The show calls
// either open one in layer_ and keep its callback, or turn the request down; a rewarded request
// turned down still queues a false result. Whatever closes an advert passes through finish(),
// which moves the callback into pending_, and onBeginFrame() runs that queue. The show calls and
// the window's calls start with noticeLostEngine(), so state tied to a destroyed engine is dropped
// before it is used.
const char* kindName(AdKind k) { return k == AdKind::Rewarded ? "rewarded video" : "interstitial"; }

const char* howName(AdClosed c) {
    switch (c.how) {
        case AdEnd::Closed: return "closed with its button";
        case AdEnd::Skipped: return "skipped";
        case AdEnd::RanOut: return c.kind == AdKind::Rewarded ? "watched to the end" : "closed itself";
    }
    return "";
}

}  // namespace

AdService& AdService::get() {
    // Never destroyed: callbacks and the window may reach the service until the
    // very end of the process, after other statics are gone.
    alignas(AdService) static unsigned char storage[sizeof(AdService)];
    // The initialiser runs once, on the first call, and builds the service inside the static
    // buffer. Only the pointer is a static with a type of its own, so no destructor runs at exit.
    static AdService* instance = new (storage) AdService();
    return *instance;
}

const std::string& AdService::networkName() {
    // Allocated once and never freed, so the reference handed to callbacks stays valid even during
    // process exit.
    static const std::string* name = new std::string(kNetworkName);
    return *name;
}

AdService::AdService() : listener_(*this) {
    // Enough that queuing and running a few callbacks a frame reuses memory.
    pending_.reserve(8);
    // Both vectors need the room because runPending() swaps their buffers.
    running_.reserve(8);
}

// ---- the game's calls ----------------------------------------------------------------

void AdService::Start() {
    if (started_) return;
    started_ = true;
    sk::log().print("ads: ", kNetworkName, " ready (offline adverts)");
}

void AdService::ShowBannerAd(BannerPosition position, BannerType type) {
    // Has to come before the layer is touched: a later check would clear the banner this call has
    // just put up.
    noticeLostEngine();
    ++counters_.bannerRequests;
    if (!fills()) {
        ++counters_.noFills;
        sk::log().info("ads: banner: no fill");
        return;
    }
    // Worked out before showBanner() overwrites the old values. Asking again for the same banner
    // is counted but not logged.
    const bool changed = !layer_.bannerVisible() || layer_.bannerPosition() != position || layer_.bannerType() != type;
    layer_.showBanner(position, type);
    if (changed)
        sk::log().print("ads: banner shown at the ", position == BannerPosition::Bottom ? "bottom" : "top", " (",
                        type == BannerType::Smart ? "smart" : "standard", ")");
}

void AdService::ShowInterstitialAd(InterstitialCallback onClosed) {
    noticeLostEngine();
    ++counters_.interstitialRequests;
    // No fill is tested before a busy layer, so a request that meets both counts as a no-fill, not
    // as refused.
    if (!fills()) {
        ++counters_.noFills;
        sk::log().info("ads: interstitial: no fill");
        return;
    }
    if (layer_.isShowing()) {
        ++counters_.refused;
        sk::log().print("ads: interstitial refused: a ", kindName(layer_.current()), " is showing");
        return;
    }
    layer_.open(AdKind::Interstitial, settings_.interstitialSeconds);
    showingInterstitial_ = std::move(onClosed);
    ++counters_.interstitialsShown;
    sk::log().print("ads: interstitial shown: ", layer_.currentAd().headline);
}

void AdService::ShowRewardedAd(RewardedCallback onClosed) {
    noticeLostEngine();
    ++counters_.rewardedRequests;
    const bool nothingToShow = !fills();
    if (nothingToShow || layer_.isShowing()) {
        if (nothingToShow) {
            ++counters_.noFills;
            sk::log().info("ads: rewarded video: no fill");
        } else {
            ++counters_.refused;
            sk::log().print("ads: rewarded video refused: a ", kindName(layer_.current()), " is showing");
        }
        // Queued rather than called, so the caller is never re-entered from its own request.
        pending_.push_back(Pending{AdKind::Rewarded, false, {}, std::move(onClosed)});
        return;
    }
    layer_.open(AdKind::Rewarded, settings_.rewardedSeconds);
    showingRewarded_ = std::move(onClosed);
    // The scripted skip is used up only when a video really opens; a refused request leaves it set
    // for the next one.
    skipCurrent_ = skipNextRewarded_;
    skipNextRewarded_ = false;
    ++counters_.rewardedShown;
    sk::log().print("ads: rewarded video shown: ", layer_.currentAd().headline);
}

// ---- closing and calling back ----------------------------------------------------------

void AdService::finish(AdClosed closed) {
    // Callers pass their result on unconditionally; an empty one ends here.
    if (!closed) return;
    skipCurrent_ = false;
    sk::log().print("ads: ", kindName(closed.kind), " ", howName(closed));
    if (closed.kind == AdKind::Interstitial)
        pending_.push_back(Pending{AdKind::Interstitial, false, std::move(showingInterstitial_), {}});
    else
        pending_.push_back(Pending{AdKind::Rewarded, closed.completed(), {}, std::move(showingRewarded_)});
    // A moved-from std::function has an unspecified value, so both slots are emptied explicitly.
    showingInterstitial_ = nullptr;
    showingRewarded_ = nullptr;
}

void AdService::onBeginFrame() {
    if (!engine_) return;
    // Done before time advances, so a scripted skip wins even if this frame would have played the
    // video to its end.
    if (skipCurrent_ && layer_.current() == AdKind::Rewarded) finish(layer_.pressButton());
    // Comes before runPending(), so an advert that runs out now is called back at this same frame
    // boundary.
    finish(layer_.advance(engine_->time().unscaledDeltaTime));
    runPending();
}

void AdService::runPending() {
    if (pending_.empty()) return;
    // A callback may touch the scene: objects it destroys are freed when the
    // phase ends, as in every other hook.
    sk::PhaseScope scope(*engine_);
    // running_ is empty here, so pending_ becomes empty too. Callbacks can then push into pending_
    // without disturbing the loop over running_.
    running_.swap(pending_);
    // Adverts asked for inside a callback queue into pending_ for the next frame.
    for (Pending& p : running_) invoke(p);
    running_.clear();
}

void AdService::invoke(Pending& p) {
    const char* what = kindName(p.kind);
    ++counters_.callbacksRun;
    try {
        if (p.kind == AdKind::Interstitial) {
            // Calling an empty std::function throws, so a request made without a callback is
            // skipped, though it still counts as run.
            if (p.onInterstitial) p.onInterstitial(networkName());
        } else if (p.onRewarded) {
            p.onRewarded(p.completed, networkName());
        }
        return;
    } catch (const sk::MissingReference& e) {
        sk::log().printError("ads: the ", what, " callback ended at a missing reference: ", e.what());
    } catch (const std::exception& e) {
        sk::log().printError("ads: the ", what, " callback failed: ", e.what());
    } catch (...) {
        sk::log().printError("ads: the ", what, " callback failed with an unknown error");
    }
    // Reached only from the handlers above, since a successful call returns inside the try block.
    ++counters_.callbackErrors;
}

// ---- the engine ---------------------------------------------------------------------------

void AdService::attach(sk::Engine& engine) { attach(engine, AdSettings::load(AdSettings::defaultPath())); }

void AdService::attach(sk::Engine& engine, const std::string& settingsPath) {
    // Passing true makes a missing file a logged error, but the service still attaches, with
    // default settings.
    attach(engine, AdSettings::load(settingsPath, nullptr, true));
}

void AdService::attach(sk::Engine& engine, const AdSettings& settings) {
    settings_ = settings;
    // Runs before the addresses are compared. Otherwise a new engine built where a destroyed one
    // stood would pass for the old one and never be hooked up.
    noticeLostEngine();
    // Attaching the same engine again only replaces the settings; going on would register the
    // listener twice.
    if (engine_ == &engine) return;
    detach();
    engine_ = &engine;
    engine.addFrameListener(&listener_);
    engineLifetime_ = engine.createDetached("advert service: engine lifetime");
    // A full-screen advert takes every touch before the scene's controls see it.
    engine.ui().pointer().setModal(
        [this](sk::UiEvent::Kind kind, int, sk::Vec2 position) { return handlePointer(kind, position); });
}

void AdService::detach() {
    noticeLostEngine();
    if (!engine_) return;
    engine_->ui().pointer().clearModal();
    engine_->removeFrameListener(&listener_);
    // The marker object is destroyed while engine_ is still set, as the engine has to do it. The
    // layer and pending_ are left untouched.
    if (sk::SceneObject* o = engineLifetime_.get()) engine_->destroy(*o);
    engineLifetime_.reset();
    engine_ = nullptr;
}

bool AdService::isAttached() {
    noticeLostEngine();
    return engine_ != nullptr;
}

void AdService::noticeLostEngine() {
    // The handle goes empty once the engine's marker object is gone, which shows the loss without
    // touching engine_.
    if (!engine_ || engineLifetime_) return;
    // Its frame listener list went with it; only our own state is left to drop.
    engine_ = nullptr;
    engineLifetime_.reset();
    // Both values are read before the clearing below, so the log can tell what was lost.
    const bool hadAdvert = layer_.isShowing();
    const size_t waiting = pending_.size();
    layer_.clear();
    showingInterstitial_ = nullptr;
    showingRewarded_ = nullptr;
    skipCurrent_ = false;
    pending_.clear();
    if (hadAdvert || waiting > 0)
        sk::log().print("ads: the engine went away; dropped with it: advert on show ", hadAdvert,
                        ", waiting callbacks ", waiting);
}

// ---- the window's side ---------------------------------------------------------------------

const AdLayer& AdService::layer() {
    noticeLostEngine();
    return layer_;
}

bool AdService::takesInput() {
    noticeLostEngine();
    return layer_.isShowing();
}

bool AdService::handlePointer(sk::UiEvent::Kind kind, sk::Vec2 position) {
    noticeLostEngine();
    AdClosed closed;
    const bool taken = layer_.pointer(kind, position, closed);
    // Only queues the callback, so game code does not run inside the pointer event.
    finish(closed);
    return taken;
}

bool AdService::handleKey(int code) {
    noticeLostEngine();
    AdClosed closed;
    const bool taken = layer_.key(code, closed);
    finish(closed);
    return taken;
}

// ---- scripted viewers -------------------------------------------------------------------------

void AdService::resetForScript() {
    // First, because unhooking needs engine_. It keeps the layer and the queue, so those are
    // cleared separately below, and the service must be attached again afterwards.
    detach();
    settings_ = AdSettings{};
    started_ = false;
    layer_.clear();
    showingInterstitial_ = nullptr;
    showingRewarded_ = nullptr;
    pending_.clear();
    counters_ = AdCounters{};
    fillOverride_.reset();
    skipNextRewarded_ = false;
    skipCurrent_ = false;
}

}  // namespace ads
