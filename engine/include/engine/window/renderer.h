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
    // Off by default: on a software rasteriser the map and its lookups cost
    // more than a frame at 60 fps has. Blob shadows are drawn either way.
    bool shadows = false;
    int shadowMapSize = 1024;
    // The 3D scene is drawn at this fraction of the window's size (0.5..1)
    // and stretched to fill it; the canvas and overlays are always drawn at
    // the window's own size, so text and buttons stay sharp.
    float renderScale = 1.0f;
    // Waits for the GPU after every pass so RenderStats can say what each
    // one costs (benchmarks); slows the frame a little.
    bool timePasses = false;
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
    int triangles = 0;  // of the scene's meshes, as drawn through the camera
    int uiQuads = 0;
    int textGlyphs = 0;
    // draw() itself: wall-clock time, the CPU time of the calling thread (our
    // work and the driver's work on this thread, not the waits), and the part
    // that is ours alone: walking the scene and building the canvas.
    float wallMs = 0;
    float cpuMs = 0;
    float walkMs = 0;
    unsigned glError = 0;  // the first GL error the frame raised, 0 for none
    // With RendererSettings::timePasses, each pass's wall-clock time up to
    // the GPU having finished it, and the CPU time the whole process (the
    // rasteriser's threads too) spent on it: steadier on a busy machine.
    struct Passes {
        float shadows = 0;  // the sun's shadow map
        float scene = 0;    // clear, opaque meshes, 3D text, transparent meshes, flares
        float blobs = 0;    // blob shadows
        float sky = 0;      // the sky behind the meshes (and its bake, on the frames that bake)
        float upscale = 0;  // stretching a scaled scene to the window
        float ui = 0;       // the canvas and the overlays
    } passMs, passCpuMs;
    bool skyBaked = false;  // the sky's look changed and was baked again this frame
    // The 3D scene's own size in pixels (the window's, times the render scale).
    int sceneWidth = 0;
    int sceneHeight = 0;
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
