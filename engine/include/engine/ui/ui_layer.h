// The engine's UI state that is not in the scene: the canvas size, the mapping
// from window pixels to reference pixels, pointer routing, and the audio
// backend. One per engine; it survives scene loads.
//
// The reference canvas is 720 pixels high. A window is scaled to it by its
// height, so the canvas is 1280 wide at 16:9 and wider (or narrower) with the
// window's aspect; anchors share the extra width. Canvas coordinates start at
// the bottom-left corner with y up (see ui_rect.h); window pixels start at the
// top-left with y down, as window systems report them. Headless, the canvas is
// 1280 x 720.
#pragma once

#include "engine/engine.h"
#include "engine/ui/ui_pointer.h"

namespace sk {

class AudioBackend;

class UiLayer {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;

    explicit UiLayer(Engine& engine);
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    Engine& engine() const { return engine_; }

    Vec2 canvasSize() const { return canvas_; }
    // Ignores (and logs) a size that is not positive and finite.
    void setCanvasSize(Vec2 size);
    // The window's size in pixels; the canvas keeps its height of 720 and
    // takes the window's aspect.
    void setWindowSize(Vec2 pixels);
    Vec2 windowSize() const { return window_; }
    // Window pixels per reference pixel.
    float scale() const { return window_.y / canvas_.y; }
    Vec2 windowToCanvas(Vec2 windowPixel) const;
    Vec2 canvasToWindow(Vec2 canvasPoint) const;

    UiPointer& pointer() { return pointer_; }
    const UiPointer& pointer() const { return pointer_; }

    // Not owned; null (silent) by default. The backend must outlive the engine
    // or be unset first.
    void setAudioBackend(AudioBackend* backend) { audio_ = backend; }
    AudioBackend* audioBackend() const { return audio_; }

private:
    Engine& engine_;
    Vec2 canvas_{kReferenceWidth, kReferenceHeight};
    Vec2 window_{kReferenceWidth, kReferenceHeight};
    UiPointer pointer_;
    AudioBackend* audio_ = nullptr;
};

// The engine's UI layer, made on first use.
UiLayer& uiLayer(Engine& engine);
inline void setCanvasSize(Engine& engine, Vec2 size) { uiLayer(engine).setCanvasSize(size); }

}  // namespace sk
