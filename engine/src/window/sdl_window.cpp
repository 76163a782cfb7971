// Window backend: SDL video, the GL or GLES context, swap and read-back.
#include "engine/window/window.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstring>

#include "gl.h"

namespace sk {

namespace {

// The size of the surface GL really draws into, asked of EGL or GLX for the
// current context. SDL's own idea can be wrong: with no window manager a full
// screen request leaves the X window as it was while SDL reports the
// display's size, and the offscreen driver keeps its surface's first size
// whatever the window is resized to. Both libraries are already loaded by
// SDL when a context exists; their entry points are found without linking
// either (the window layer links GLVND's plain GL only).
class SurfaceSize {
public:
    bool query(int& width, int& height) {
        if (!resolved_) resolve();
        if (eglSurface_ && eglDisplay_ && eglQuery_) {
            constexpr int kDraw = 0x3059, kWidth = 0x3057, kHeight = 0x3056;
            if (void* surface = eglSurface_(kDraw)) {
                int w = 0, h = 0;
                if (eglQuery_(eglDisplay_(), surface, kWidth, &w) && eglQuery_(eglDisplay_(), surface, kHeight, &h) &&
                    w > 0 && h > 0) {
                    width = w;
                    height = h;
                    return true;
                }
            }
        }
        if (glxDrawable_ && glxDisplay_ && glxQuery_) {
            constexpr int kWidth = 0x801D, kHeight = 0x801E;
            if (unsigned long drawable = glxDrawable_()) {
                unsigned w = 0, h = 0;
                glxQuery_(glxDisplay_(), drawable, kWidth, &w);
                glxQuery_(glxDisplay_(), drawable, kHeight, &h);
                if (w > 0 && h > 0) {
                    width = static_cast<int>(w);
                    height = static_cast<int>(h);
                    return true;
                }
            }
        }
        return false;
    }

private:
    template <class F>
    static void find(void* lib, const char* name, F& out) {
        out = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    }
    void resolve() {
        resolved_ = true;
        void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        find(egl, "eglGetCurrentDisplay", eglDisplay_);
        find(egl, "eglGetCurrentSurface", eglSurface_);
        find(egl, "eglQuerySurface", eglQuery_);
        void* glx = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!glx) glx = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        find(glx, "glXGetCurrentDisplay", glxDisplay_);
        find(glx, "glXGetCurrentDrawable", glxDrawable_);
        find(glx, "glXQueryDrawable", glxQuery_);
        // dlopen's references are kept: the libraries stay loaded with SDL's video anyway.
    }
    bool resolved_ = false;
    void* (*eglDisplay_)() = nullptr;
    void* (*eglSurface_)(int) = nullptr;
    unsigned (*eglQuery_)(void*, void*, int, int*) = nullptr;
    void* (*glxDisplay_)() = nullptr;
    unsigned long (*glxDrawable_)() = nullptr;
    void (*glxQuery_)(void*, unsigned long, int, unsigned*) = nullptr;
};

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GraphicsApi api = GraphicsApi::Desktop;
    std::string driver;
    std::string version;
    std::string renderer;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    SurfaceSize surface;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

bool Window::open(const WindowConfig& config, std::string& error) {
    close();
    // Touches and the mouse are told apart by the router; SDL must not turn
    // one into the other, or a tap would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    impl_->api = config.api;
    SDL_GL_ResetAttributes();
    if (config.api == GraphicsApi::Gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // Loaded once and kept: SDL would otherwise unload the GL library (and the
    // driver with it) whenever its last window closes.
    static bool glLibraryKept = false;
    if (!glLibraryKept) glLibraryKept = SDL_GL_LoadLibrary(nullptr) == 0;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl_->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!impl_->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        error = std::string("cannot create an ") +
                (config.api == GraphicsApi::Gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                " context: " + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // Adaptive sync first where the driver has it, then plain vsync.
    if (config.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    impl_->driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    impl_->version = str(GL_VERSION);
    impl_->renderer = str(GL_RENDERER);
    impl_->fullscreen = config.fullscreen;
    refreshSize();
    return true;
}

// SDL's video stays initialised once started, until the process ends: taking
// it down unloads the GL driver, which costs the next window its start-up and
// leaves the driver's own allocations unexplained to leak checkers (their
// code is gone by the time the check runs).
void Window::close() {
    if (!impl_) return;
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    impl_->context = nullptr;
    impl_->window = nullptr;
}

bool Window::isOpen() const { return impl_->window != nullptr; }
GraphicsApi Window::api() const { return impl_->api; }
std::string_view Window::videoDriver() const { return impl_->driver; }
std::string_view Window::glVersion() const { return impl_->version; }
std::string_view Window::glRenderer() const { return impl_->renderer; }
bool Window::isOffscreen() const { return impl_->driver == "offscreen" || impl_->driver == "dummy"; }
int Window::width() const { return impl_->width; }
int Window::height() const { return impl_->height; }
void* Window::nativeHandle() const { return impl_->window; }

void Window::refreshSize() {
    if (!impl_->window) return;
    int w = 0, h = 0;
    if (!impl_->surface.query(w, h)) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(impl_->window, &w, &h);
    impl_->width = w;
    impl_->height = h;
}

void Window::resize(int width, int height) {
    if (!impl_->window || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(impl_->window, width, height);
    refreshSize();
}

bool Window::isFullscreen() const { return impl_->fullscreen; }

void Window::setFullscreen(bool on) {
    if (!impl_->window) return;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) impl_->fullscreen = on;
    refreshSize();
}

void Window::swap() {
    if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void Window::finish() const {
    if (impl_->window) glFinish();
}

bool Window::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!impl_->window) return false;
    width = impl_->width;
    height = impl_->height;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // The window has no use for alpha: a screenshot is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // GL's rows start at the bottom; images start at the top.
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

}  // namespace sk
