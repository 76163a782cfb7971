// The game's window: an SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0
// context. Without a display, SDL's offscreen driver (EGL) gives the same
// context and the same pixels, so screenshots and tests need no X server.
//
// One window at a time. Opening initialises SDL's video, which then stays up
// (with the GL driver loaded) until the process ends; closing destroys the
// window and its context, so a test may open several windows one after the
// other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// Which flavour of OpenGL the renderer talks to. Phones only have ES 3.0, so
// every shader and call the renderer makes is valid in both.
enum class GraphicsApi { Desktop, Gles };

struct WindowConfig {
    std::string title = "Skarrowdelve";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    // Waits for the display's refresh on every swap. Screenshots and benchmarks
    // turn it off: they want frames as fast as the machine makes them.
    bool vsync = true;
    GraphicsApi api = GraphicsApi::Desktop;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current. On failure `error` says
    // what SDL or the driver refused, and the window stays closed.
    bool open(const WindowConfig& config, std::string& error);
    void close();
    bool isOpen() const;

    GraphicsApi api() const;
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    std::string_view videoDriver() const;
    // The context's version and renderer strings, for the log.
    std::string_view glVersion() const;
    std::string_view glRenderer() const;
    // True when nothing is shown on a screen (the offscreen driver).
    bool isOffscreen() const;

    // The drawing surface, in pixels.
    int width() const;
    int height() const;
    // Re-reads the surface size after the window system resized the window.
    void refreshSize();
    // Asks the window system for a new size (tests; the player drags the frame).
    void resize(int width, int height);

    bool isFullscreen() const;
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!isFullscreen()); }

    void swap();
    // Waits until the GPU has drawn everything asked of it (timing, tests).
    void finish() const;
    // The frame drawn so far (before swap), RGBA, top row first.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // The SDL window, for the other SDL backends of this layer (events).
    void* nativeHandle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA pixels (top row first) as a PNG. `error` names the file.
bool writePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);

}  // namespace sk
