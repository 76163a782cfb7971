/*
 * Paints the advert layer over the scene and keeps no state of its own: each draw reads what the
 * AdService singleton's layer holds at that moment. The banner is painted first and the
 * full-screen advert after it, so an advert that is showing covers the banner.
 */
#include "ad_view.h"

#include <cstdio>

#include "ads/ad_service.h"

namespace skapp {

namespace {
// AdRect holds a corner and a size, while sk::Rect holds two corners.
sk::Rect toRect(const ads::AdRect& r) { return sk::Rect{sk::Vec2(r.x, r.y), sk::Vec2(r.x + r.width, r.y + r.height)}; }
}  // namespace

void AdView::draw(sk::UiPainter& p) {
    const ads::AdLayer& layer = ads::AdService::get().layer();
    const sk::Vec2 canvas = p.canvasSize();
    if (layer.bannerVisible()) {
        // The strip is laid out on the 1280-wide reference; a smart banner
        // spans whatever width the window gives.
        sk::Rect r = toRect(layer.bannerRect());
        if (layer.bannerType() == ads::BannerType::Smart) {
            r.min.x = 0;
            r.max.x = canvas.x;
        } else {
            // Half the extra width keeps the strip centred: on a 1600-wide canvas, (1600 - 1280) *
            // 0.5 moves both edges by 160 and leaves the width alone.
            const float shift = (canvas.x - ads::AdLayer::kReferenceWidth) * 0.5f;
            r.min.x += shift;
            r.max.x += shift;
        }
        const ads::HouseAd& ad = layer.bannerAd();
        p.fillRect(r, sk::Color{0.1f, 0.12f, 0.2f, 0.95f});
        p.frameRect(r, sk::Color{0.95f, 0.75f, 0.2f, 1}, 2);
        const float w = r.width();
        sk::Rect head{r.min + sk::Vec2(12, 0), sk::Vec2(r.min.x + w * 0.62f, r.max.y)};
        p.text(ad.headline, head, 20, sk::Color{1, 1, 1, 1}, 3);
        // The button takes the right 30% and the headline ends at 62%, so a strip 1000 wide keeps
        // 80 units between them.
        sk::Rect cta{sk::Vec2(r.max.x - w * 0.3f, r.min.y + 8), sk::Vec2(r.max.x - 10, r.max.y - 8)};
        p.fillRect(cta, sk::Color{0.95f, 0.75f, 0.2f, 1});
        p.text(ad.callToAction, cta, 20, sk::Color{0.1f, 0.1f, 0.15f, 1}, 4);
    }
    if (!layer.isShowing()) return;
    const ads::HouseAd& ad = layer.currentAd();
    const sk::Rect all{sk::Vec2(0), canvas};
    p.fillRect(all, sk::Color{0.05f, 0.07f, 0.14f, 0.97f});
    const float cx = canvas.x * 0.5f;
    p.text(ad.headline, sk::Rect{sk::Vec2(cx - 560, 400), sk::Vec2(cx + 560, 520)}, 56, sk::Color{1, 0.85f, 0.3f, 1}, 4);
    p.text(ad.body, sk::Rect{sk::Vec2(cx - 520, 270), sk::Vec2(cx + 520, 390)}, 30, sk::Color{0.9f, 0.92f, 1, 1}, 1);
    const sk::Rect cta{sk::Vec2(cx - 180, 150), sk::Vec2(cx + 180, 230)};
    p.fillRect(cta, sk::Color{0.95f, 0.75f, 0.2f, 1});
    p.text(ad.callToAction, cta, 30, sk::Color{0.1f, 0.1f, 0.15f, 1}, 4);
    char countdown[64];
    // A label too long for the buffer is cut short, still with its terminator.
    std::snprintf(countdown, sizeof countdown, "%s %d", layer.countdownLabel(), layer.countdownSeconds());
    p.text(countdown, sk::Rect{sk::Vec2(24, canvas.y - 80), sk::Vec2(480, canvas.y - 24)}, 26, sk::Color{1, 1, 1, 0.85f}, 0);
    const sk::Rect button = toRect(layer.buttonRect());
    p.fillRect(button, sk::Color{0.2f, 0.22f, 0.3f, 0.95f});
    p.frameRect(button, sk::Color{1, 1, 1, 0.9f}, 2);
    p.text(layer.buttonLabel(), button, 22, sk::Color{1, 1, 1, 1}, 4);
}

}  // namespace skapp
