// The renderer: draws what the scene holds through the active camera, then
// the UI canvas, then overlays (the advert layer, the F3 frame-time graph).
//
// Per frame, in order: the shadow map of the sun (when the light asks for
// shadows and the setting allows them), the sky or the camera's clear colour,
// opaque meshes, 3D text, transparent meshes back to front, lens flares, the
// canvas in scene order (later elements on top, as pointers hit-test it), and
// the overlays in the order they were added.
//
// It walks the scene every frame without allocating: the lists it fills keep
// their capacity, GPU meshes and textures are made once per shape, inline mesh
// and image name, and text is laid out into fixed buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/ui/ui_rect.h"
#include "engine/window/frame_clock.h"

namespace sk {

class Window;

struct RendererSettings {
    // Where fonts, textures and sprites are found (fonts/, textures/).
    std::string contentDir;
    // Shadows of a sun whose Light asks for them; off draws no shadow map.
    bool shadows = true;
    int shadowMapSize = 1024;
};

// 2D drawing on the canvas, in reference pixels (origin bottom-left, y up).
class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual Vec2 canvasSize() const = 0;
    virtual void fillRect(const Rect& r, const Color& c) = 0;
    virtual void frameRect(const Rect& r, const Color& c, float width) = 0;
    // `alignment` as TextLabel's: 0..8, rows top, middle, bottom; columns
    // left, centre, right. Text wraps at the box's width.
    virtual void text(std::string_view s, const Rect& box, float size, const Color& c, int alignment) = 0;
};

// Drawn above the scene's canvas every frame.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void draw(UiPainter& painter) = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;
    int uiQuads = 0;
    int textGlyphs = 0;
    // draw() itself: wall-clock time, the CPU time of the calling thread (our
    // work and the driver's work on this thread, not the waits), and the part
    // that is ours alone: walking the scene and building the canvas.
    float wallMs = 0;
    float cpuMs = 0;
    float walkMs = 0;
    unsigned glError = 0;  // the first GL error the frame raised, 0 for none
};

class Renderer final : public FrameListener {
public:
    Renderer(Engine& engine, Window& window, RendererSettings settings = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders, builds the primitive meshes and bakes the font.
    // `error` says which shader or file failed.
    bool init(std::string& error);

    // Draws at the end of every engine frame while listening.
    void listen(bool on);
    // Draws one frame of the scene as it stands now.
    void draw();

    void addOverlay(Overlay* overlay);
    void removeOverlay(Overlay* overlay);

    // The frame-time overlay (F3).
    void toggleFrameTimes() { showFrameTimes_ = !showFrameTimes_; }
    bool showsFrameTimes() const { return showFrameTimes_; }
    FrameClock& clock() { return clock_; }

    RendererSettings& settings() { return settings_; }
    const RenderStats& stats() const { return stats_; }

    void engineDestroyed() override { engine_ = nullptr; }
    void endFrame() override { draw(); }

private:
    struct Impl;
    Engine* engine_;
    Window& window_;
    RendererSettings settings_;
    std::unique_ptr<Impl> impl_;
    bool listening_ = false;
    bool showFrameTimes_ = false;
    FrameClock clock_;
    RenderStats stats_;
};

}  // namespace sk
