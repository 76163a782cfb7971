// A scripted viewer for the advert service, for tests and bots: choose whether
// adverts fill, decide how the next rewarded video ends, press the advert's
// button or let it play out, and read what the service has done. Everything it
// closes calls back at the next frame boundary, as a real viewer's press does.
#pragma once

#include <cstddef>

#include "ads/ad_service.h"

namespace ads {

enum class RewardedOutcome : uint8_t {
    Complete,  // watched to the end (what a viewer who does nothing gets)
    Skip,      // skipped at the first frame boundary after it opens
};

class ScriptedAds {
public:
    explicit ScriptedAds(AdService& service = AdService::get()) : service_(service) {}

    // The service as a fresh process has it: detached, not started, nothing on
    // screen or waiting, default settings, counters at zero, nothing scripted.
    void reset() { service_.resetForScript(); }

    // Overrides the settings' fill for every request from now on.
    void setFill(bool fill) { service_.fillOverride_ = fill; }
    void clearFill() { service_.fillOverride_.reset(); }
    void setSettings(const AdSettings& s) { service_.settings_ = s; }
    // Applies to the next rewarded video that opens.
    void setNextRewardedOutcome(RewardedOutcome o) { service_.skipNextRewarded_ = o == RewardedOutcome::Skip; }

    // Presses the close button of the interstitial or the skip button of the
    // video; false if no advert is up.
    bool skipCurrent();
    // Lets the advert play to its end now (a video counts as watched).
    bool finishCurrent();

    bool isShowing() { return service_.takesInput(); }
    AdKind current() { return service_.layer().current(); }
    bool bannerShown() { return service_.layer().bannerVisible(); }
    const AdCounters& counters() const { return service_.counters_; }
    size_t waitingCallbacks() const { return service_.pending_.size(); }

private:
    AdService& service_;
};

}  // namespace ads
