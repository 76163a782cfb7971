// The advert layer's state and geometry.
#include "ads/ad_layer.h"

#include <cmath>

#include "engine/input.h"

namespace ads {
namespace {

// Tracks a banner strip and at most one full-screen advert, and turns elapsed time, pointer events
// and keys into AdClosed results. open() sets kind_, which the read-outs and handlers consult to
// see what is up. Button, Escape and timeout all leave through close(), which empties kind_ and
// reports what ended. A result whose kind is None means nothing closed, so callers test it as a
// bool.
constexpr float kMargin = 24.0f;
constexpr float kCloseSize = 64.0f;
constexpr float kSkipWidth = 160.0f;
constexpr float kSkipHeight = 56.0f;
// Frame times are summed in floats by the engine; a hair of slack lets a
// 5-second advert close on the frame that reaches 5 s rather than one later.
constexpr double kTimeSlack = 1e-6;

}  // namespace

void AdLayer::showBanner(BannerPosition position, BannerType type) {
    bannerVisible_ = true;
    bannerPosition_ = position;
    bannerType_ = type;
}

// With y pointing up, a bottom banner sits at y 0 and a top one at 720 - 50 = 670. A standard
// banner is centred at x (1280 - 320) / 2 = 480.
AdRect AdLayer::bannerRect() const {
    const float width = bannerType_ == BannerType::Smart ? kReferenceWidth : kStandardBannerWidth;
    const float y = bannerPosition_ == BannerPosition::Bottom ? 0.0f : kReferenceHeight - kBannerHeight;
    return AdRect{(kReferenceWidth - width) * 0.5f, y, width, kBannerHeight};
}

// Opening over a live advert would replace it without any AdClosed for the first one. opened_ is
// read before it is raised, so the first advert gets turn 0 and the next turn 1.
void AdLayer::open(AdKind kind, float seconds) {
    kind_ = kind;
    duration_ = seconds;
    elapsed_ = 0;
    turn_ = opened_++;
    buttonArmed_ = false;
}

float AdLayer::secondsLeft() const {
    if (!isShowing()) return 0.0f;
    const double left = duration_ - elapsed_;
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

// The slack comes off before rounding up, so 2.0000005 s left reads 2, not 3. At zero the ceiling
// of -0.000001 still converts to 0.
int AdLayer::countdownSeconds() const {
    return static_cast<int>(std::ceil(static_cast<double>(secondsLeft()) - kTimeSlack));
}

const char* AdLayer::countdownLabel() const {
    switch (kind_) {
        case AdKind::Interstitial: return "Closes in";
        case AdKind::Rewarded: return "Reward in";
        case AdKind::None: break;
    }
    return "";
}

AdRect AdLayer::buttonRect() const {
    switch (kind_) {
        case AdKind::Interstitial:
            return AdRect{kReferenceWidth - kMargin - kCloseSize, kReferenceHeight - kMargin - kCloseSize, kCloseSize,
                          kCloseSize};
        case AdKind::Rewarded:
            return AdRect{kReferenceWidth - kMargin - kSkipWidth, kReferenceHeight - kMargin - kSkipHeight,
                          kSkipWidth, kSkipHeight};
        case AdKind::None: break;
    }
    // A zero-sized rectangle contains no point, so nothing can hit a button when no advert is up.
    return AdRect{};
}

const char* AdLayer::buttonLabel() const {
    switch (kind_) {
        case AdKind::Interstitial: return "Close";
        case AdKind::Rewarded: return "Skip";
        case AdKind::None: break;
    }
    return "";
}

AdClosed AdLayer::close(AdEnd how) {
    // Copied before kind_ is reset, or the result would always read as None. gestureOwned_ is left
    // as it is, so pointer() can still swallow the release of this press.
    AdClosed c{kind_, how};
    kind_ = AdKind::None;
    duration_ = 0;
    elapsed_ = 0;
    buttonArmed_ = false;
    return c;
}

AdClosed AdLayer::advance(double seconds) {
    if (seconds < 0) seconds = 0;
    if (bannerVisible_) {
        bannerClock_ += seconds;
        // A loop, since one long frame can span several turns: 65 s from zero moves two adverts on
        // and leaves 5 s on the clock.
        while (bannerClock_ >= kBannerTurnSeconds) {
            bannerClock_ -= kBannerTurnSeconds;
            ++bannerTurn_;
        }
    }
    if (!isShowing()) return {};
    elapsed_ += seconds;
    if (elapsed_ + kTimeSlack >= duration_) return close(AdEnd::RanOut);
    return {};
}

AdClosed AdLayer::pressButton() {
    switch (kind_) {
        case AdKind::Interstitial: return close(AdEnd::Closed);
        case AdKind::Rewarded: return close(AdEnd::Skipped);
        case AdKind::None: break;
    }
    return {};
}

AdClosed AdLayer::runOut() { return isShowing() ? close(AdEnd::RanOut) : AdClosed{}; }

bool AdLayer::pointer(sk::UiEvent::Kind kind, sk::Vec2 position, AdClosed& closed) {
    closed = {};
    if (isShowing()) {
        const bool onButton = buttonRect().contains(position);
        switch (kind) {
            case sk::UiEvent::PointerDown:
                gestureOwned_ = true;
                buttonArmed_ = onButton;
                break;
            case sk::UiEvent::PointerDrag:
                // Sliding off the button and letting go there is no press.
                buttonArmed_ = buttonArmed_ && onButton;
                break;
            case sk::UiEvent::PointerUp:
                if (buttonArmed_ && onButton) closed = pressButton();
                gestureOwned_ = false;
                buttonArmed_ = false;
                break;
            // A click counts without an armed button because no down event need have come before
            // it.
            case sk::UiEvent::Click:
                if (onButton) closed = pressButton();
                break;
            case sk::UiEvent::Custom: break;
        }
        return true;
    }
    // The advert closed while a pointer was still down. Its remaining drags and its release are
    // taken here, so the scene never sees half a gesture.
    if (gestureOwned_) {
        if (kind == sk::UiEvent::PointerUp) gestureOwned_ = false;
        if (kind == sk::UiEvent::PointerDrag || kind == sk::UiEvent::PointerUp) return true;
        gestureOwned_ = false;  // a new gesture: the old one's release was lost
    }
    // A tap on the banner belongs to the banner; drags that merely pass over it
    // belong to whatever control they started on.
    if (bannerVisible_ && bannerRect().contains(position)) {
        if (kind == sk::UiEvent::PointerDown) {
            gestureOwned_ = true;
            return true;
        }
        // A click has no release to wait for, so it is taken without claiming the gesture.
        if (kind == sk::UiEvent::Click) return true;
    }
    return false;
}

bool AdLayer::key(int code, AdClosed& closed) {
    closed = {};
    if (!isShowing()) return false;
    if (code == sk::key::kEscape) closed = pressButton();
    return true;
}

// Also resets opened_ and gestureOwned_, so house adverts start again from the first.
void AdLayer::clear() { *this = AdLayer{}; }

}  // namespace ads
