// The advert layer: what the advert service puts on screen above every scene.
// It survives scene loads (it belongs to the service, not to a scene) and holds
//  - the banner strip, 50 reference pixels high at the bottom (or top) of the
//    screen; a smart banner spans the whole width, a standard one is 320 wide;
//  - at most one full-screen advert: an interstitial with a close button that
//    also closes itself when its time is up, or a rewarded video with a visible
//    countdown and a skip button. While one is up it takes every pointer and key.
//
// The window layer draws from the read-outs below; the UI pointer router offers
// every pointer event to the service first. Geometry is in the 1280x720
// reference canvas, origin at the bottom-left corner, y up.
//
// The layer only keeps state and geometry; the service decides what to open
// and turns the adverts that close into callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ads/house_ads.h"
#include "engine/engine.h"

namespace ads {

enum class AdKind : uint8_t { None, Interstitial, Rewarded };
enum class BannerPosition : uint8_t { Top, Bottom };
enum class BannerType : uint8_t { Standard, Smart };  // smart: as wide as the screen

// A rectangle in reference pixels, origin bottom-left, y up.
struct AdRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(sk::Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// How a full-screen advert went away.
enum class AdEnd : uint8_t {
    Closed,    // its close button (interstitial)
    Skipped,   // its skip button (rewarded video): no reward
    RanOut,    // its time was up: an interstitial closes itself, a video was watched to the end
};

struct AdClosed {
    AdKind kind = AdKind::None;
    AdEnd how = AdEnd::Closed;
    explicit operator bool() const { return kind != AdKind::None; }
    // Only a rewarded video seen to its last second earns the reward.
    bool completed() const { return kind == AdKind::Rewarded && how == AdEnd::RanOut; }
};

class AdLayer {
public:
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;
    static constexpr float kBannerHeight = 50.0f;
    static constexpr float kStandardBannerWidth = 320.0f;
    static constexpr float kBannerTurnSeconds = 30.0f;  // the banner changes advert this often

    // ---- banner ----------------------------------------------------------------
    void showBanner(BannerPosition position, BannerType type);
    bool bannerVisible() const { return bannerVisible_; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    BannerType bannerType() const { return bannerType_; }
    AdRect bannerRect() const;
    const HouseAd& bannerAd() const { return houseAd(bannerTurn_); }

    // ---- full-screen advert --------------------------------------------------------
    // Opens an advert that lasts `seconds` of real time. The caller makes sure
    // none is showing.
    void open(AdKind kind, float seconds);
    bool isShowing() const { return kind_ != AdKind::None; }
    AdKind current() const { return kind_; }
    const HouseAd& currentAd() const { return houseAd(turn_); }
    float duration() const { return duration_; }
    float secondsLeft() const;
    // The whole seconds shown on the countdown (rounded up: "3" until 2 s are left).
    int countdownSeconds() const;
    // "Closes in" / "Reward in", to be followed by the countdown.
    const char* countdownLabel() const;
    // The close button of an interstitial or the skip button of a video.
    AdRect buttonRect() const;
    const char* buttonLabel() const;

    // ---- what closes an advert -------------------------------------------------------
    // Real time passes (the service calls this at every frame boundary with the
    // engine's unscaled frame time). Returns the advert whose time ran out.
    AdClosed advance(double seconds);
    // The close or skip button is pressed.
    AdClosed pressButton();
    // The advert plays to its end at once (scripted viewers).
    AdClosed runOut();

    // A pointer event at `position`; true if the layer takes it. A press is a
    // down and an up both on the button, or a click on it; a router sends one or
    // the other for one tap. A gesture that began on the layer stays with it to
    // its release, even when the advert closes in between, so the end of a
    // press on the close button never reaches the scene below.
    bool pointer(sk::UiEvent::Kind kind, sk::Vec2 position, AdClosed& closed);
    // A key; true if the layer takes it (every key while a full-screen advert
    // is up). The back key (Escape) presses the close or skip button.
    bool key(int code, AdClosed& closed);

    // Nothing on screen, clocks and turns back to the start.
    void clear();

private:
    AdClosed close(AdEnd how);

    bool bannerVisible_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    BannerType bannerType_ = BannerType::Smart;
    double bannerClock_ = 0;
    size_t bannerTurn_ = 0;

    AdKind kind_ = AdKind::None;
    float duration_ = 0;
    double elapsed_ = 0;
    size_t turn_ = 0;   // which house advert is (or was last) up
    size_t opened_ = 0; // full-screen adverts opened so far, for taking turns

    bool gestureOwned_ = false;  // a pointer went down on the layer and is not up yet
    bool buttonArmed_ = false;   // ... and it went down on the button
};

}  // namespace ads
