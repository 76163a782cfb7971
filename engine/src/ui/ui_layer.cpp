// The engine's UI layer: canvas size, window mapping, pointer and audio backend.
#include "engine/ui/ui_layer.h"

#include <cmath>

namespace sk {

UiLayer::UiLayer(Engine& engine) : engine_(engine), pointer_(*this) {}

// NaN and infinity fail here as well as zero and negatives, so the mapping below does not divide
// by them.
static bool usableSize(Vec2 s) { return std::isfinite(s.x) && std::isfinite(s.y) && s.x > 0 && s.y > 0; }

void UiLayer::setCanvasSize(Vec2 size) {
    if (!usableSize(size)) {
        log().printError("UI canvas size ", size, " is not positive; keeping ", canvas_);
        return;
    }
    canvas_ = size;
}

void UiLayer::setWindowSize(Vec2 pixels) {
    if (!usableSize(pixels)) {
        log().printError("window size ", pixels, " is not positive; keeping ", window_);
        return;
    }
    window_ = pixels;
    // The canvas height stays fixed and the width follows the window's aspect: at 1920 by 1080 it
    // is 16/9 of kReferenceHeight. This replaces a size given earlier to setCanvasSize.
    canvas_ = Vec2(kReferenceHeight * pixels.x / pixels.y, kReferenceHeight);
}

Vec2 UiLayer::windowToCanvas(Vec2 w) const {
    Vec2 k = canvas_ / window_;
    // Window y runs down and canvas y runs up, so w.y = 0 lands on canvas_.y.
    return Vec2(w.x * k.x, canvas_.y - w.y * k.y);
}

Vec2 UiLayer::canvasToWindow(Vec2 c) const {
    Vec2 k = window_ / canvas_;
    return Vec2(c.x * k.x, (canvas_.y - c.y) * k.y);
}

UiLayer& uiLayer(Engine& engine) { return engine.ui(); }

}  // namespace sk
