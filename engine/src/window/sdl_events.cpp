// Events backend: SDL's events turned into the input router's calls.
#include "engine/window/events.h"

#include <SDL.h>

#include <array>

#include "engine/input.h"
#include "engine/window/input_router.h"
#include "engine/window/window.h"

namespace sk {

namespace {

// Turns an SDL key into the engine's code, or -1 for a key the engine has no code for; pump()
// drops those. Letters and digits pass through unchanged because SDL numbers them by their
// character, so SDLK_a is 97, the same as 'a'.
int engineKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<int>(k);
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>(k);
    switch (k) {
        case SDLK_BACKSPACE: return key::kBackspace;
        case SDLK_TAB: return key::kTab;
        // Both Enter keys give one code, as do Escape and the back key. sdlKey() can therefore
        // return only one of each pair.
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return key::kReturn;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return key::kEscape;  // a phone's back key arrives as AC_BACK
        case SDLK_SPACE: return key::kSpace;
        case SDLK_UP: return key::kUp;
        case SDLK_DOWN: return key::kDown;
        case SDLK_RIGHT: return key::kRight;
        case SDLK_LEFT: return key::kLeft;
        case SDLK_PAGEUP: return key::kPageUp;
        case SDLK_PAGEDOWN: return key::kPageDown;
        case SDLK_RSHIFT: return key::kRightShift;
        case SDLK_LSHIFT: return key::kLeftShift;
        case SDLK_RCTRL: return key::kRightControl;
        case SDLK_LCTRL: return key::kLeftControl;
        default: break;
    }
    // Works by offset, so F5 becomes key::kF1 + 4. This needs the engine's function key codes to
    // run in sequence as SDL's do.
    if (k >= SDLK_F1 && k <= SDLK_F12) return key::kF1 + static_cast<int>(k - SDLK_F1);
    // For example '-' stays 45. SDL's codes for keys without a character, such as Caps Lock, lie
    // far above 127 and fall through to -1.
    if (k > 32 && k < 127) return static_cast<int>(k);  // other printable keys by their character
    return -1;
}

// The way back from engineKey(), used by post() so that a synthetic key passes through pump() and
// comes out as the same engine code. A key added to one switch needs its partner in the other.
SDL_Keycode sdlKey(int code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return code;
    switch (code) {
        case key::kBackspace: return SDLK_BACKSPACE;
        case key::kTab: return SDLK_TAB;
        case key::kReturn: return SDLK_RETURN;
        case key::kEscape: return SDLK_ESCAPE;
        case key::kSpace: return SDLK_SPACE;
        case key::kUp: return SDLK_UP;
        case key::kDown: return SDLK_DOWN;
        case key::kRight: return SDLK_RIGHT;
        case key::kLeft: return SDLK_LEFT;
        case key::kPageUp: return SDLK_PAGEUP;
        case key::kPageDown: return SDLK_PAGEDOWN;
        case key::kRightShift: return SDLK_RSHIFT;
        case key::kLeftShift: return SDLK_LSHIFT;
        case key::kRightControl: return SDLK_RCTRL;
        case key::kLeftControl: return SDLK_LCTRL;
        default: break;
    }
    if (code >= key::kF1 && code <= key::kF12) return SDLK_F1 + (code - key::kF1);
    // Covers the remaining printable characters, which have the same number on both sides.
    return code;
}

}  // namespace

struct EventPump::Impl {
    Window& window;
    // Open handles, owned here; null marks a free place. With all four taken, openController()
    // ignores a further device.
    std::array<SDL_GameController*, 4> controllers{};
    SDL_Sensor* accelerometer = nullptr;
    // Whether the left button is held, as pump() has seen it. It decides if mouse movement counts
    // as dragging the pointer.
    bool mouseDown = false;

    explicit Impl(Window& w) : window(w) {}

    // Takes SDL's device index, not the instance id that closeController() compares. An index is
    // only good for opening, as it can shift when devices come and go. Joysticks SDL has no
    // controller mapping for are left out, and a failed open leaves the place free.
    void openController(int index) {
        if (!SDL_IsGameController(index)) return;
        for (auto*& c : controllers)
            if (!c) {
                c = SDL_GameControllerOpen(index);
                return;
            }
    }
    void closeController(SDL_JoystickID id, InputRouter& router) {
        for (auto*& c : controllers)
            if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) {
                SDL_GameControllerClose(c);
                c = nullptr;
                router.controllerRemoved();
            }
    }
};

EventPump::EventPump(Window& window) : impl_(std::make_unique<Impl>(window)) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->openController(i);
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            // Only an opened sensor sends SDL_SENSORUPDATE events. The first accelerometer found
            // is used and the search stops there.
            impl_->accelerometer = SDL_SensorOpen(i);
            break;
        }
}

EventPump::~EventPump() {
    for (auto* c : impl_->controllers)
        if (c) SDL_GameControllerClose(c);
    if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
    // Comes last, since the handles closed above belong to these subsystems.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

int EventPump::controllerCount() const {
    int n = 0;
    for (auto* c : impl_->controllers) n += c ? 1 : 0;
    return n;
}

bool EventPump::hasAccelerometer() const { return impl_->accelerometer != nullptr; }

// Puts a made-up event on SDL's own queue instead of calling the router, so it goes through the
// same checks and conversions as real input. Nothing reaches the router until pump() next runs.
void EventPump::post(const SyntheticEvent& ev) {
    // The zeroed fields matter: `which` stays 0 and so differs from SDL_TOUCH_MOUSEID, and
    // `repeat` stays 0, so pump() does not discard the event. A synthetic move also has zero
    // relative motion.
    SDL_Event e{};
    SDL_Window* win = static_cast<SDL_Window*>(impl_->window.nativeHandle());
    const Uint32 windowId = win ? SDL_GetWindowID(win) : 0;
    // Window units from surface pixels, the inverse of what pump() does.
    int ww = 0, wh = 0;
    if (win) SDL_GetWindowSize(win, &ww, &wh);
    // With a surface 2560 wide and a window 1280 wide, sx is 0.5 and a point at 600 is posted as
    // 300. A surface without a size gives 1, which avoids dividing by zero.
    const float sx = impl_->window.width() > 0 ? static_cast<float>(ww) / static_cast<float>(impl_->window.width()) : 1;
    const float sy = impl_->window.height() > 0 ? static_cast<float>(wh) / static_cast<float>(impl_->window.height()) : 1;
    // Adding a half before the cast rounds to the nearest unit: 101 * 0.5 = 50.5 becomes 51.
    const int x = static_cast<int>(ev.x * sx + 0.5f), y = static_cast<int>(ev.y * sy + 0.5f);
    switch (ev.kind) {
        case SyntheticEvent::MouseDown:
        case SyntheticEvent::MouseUp:
            e.type = ev.kind == SyntheticEvent::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = ev.kind == SyntheticEvent::MouseDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            break;
        case SyntheticEvent::MouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = windowId;
            e.motion.x = x;
            e.motion.y = y;
            break;
        case SyntheticEvent::FingerDown:
        case SyntheticEvent::FingerMove:
        case SyntheticEvent::FingerUp:
            e.type = ev.kind == SyntheticEvent::FingerDown ? SDL_FINGERDOWN
                     : ev.kind == SyntheticEvent::FingerMove ? SDL_FINGERMOTION : SDL_FINGERUP;
            e.tfinger.fingerId = ev.finger;
            // SDL gives finger positions as fractions of the window, not in window units, so these
            // skip sx and sy. On a surface 2560 wide, 640 becomes 0.25, and fingerPx() in pump()
            // turns it back into 640.
            e.tfinger.x = impl_->window.width() > 0 ? ev.x / static_cast<float>(impl_->window.width()) : 0;
            e.tfinger.y = impl_->window.height() > 0 ? ev.y / static_cast<float>(impl_->window.height()) : 0;
            break;
        case SyntheticEvent::KeyDown:
        case SyntheticEvent::KeyUp:
            e.type = ev.kind == SyntheticEvent::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = windowId;
            e.key.state = ev.kind == SyntheticEvent::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sdlKey(ev.key);
            break;
        case SyntheticEvent::Close: e.type = SDL_QUIT; break;
    }
    // SDL copies the event into its queue, so the local one may go out of scope.
    SDL_PushEvent(&e);
}

// Handles events in order of arrival until the queue is empty. Input goes straight to the router,
// while quitting, resizing and the frame time switch are reported to the caller in the result. SDL
// wants events polled on the thread that started its video.
PumpResult EventPump::pump(InputRouter& router) {
    PumpResult result;
    Window& w = impl_->window;
    // Window coordinates from SDL are in window units; the surface may have
    // more pixels (high-DPI), and the canvas maps surface pixels. The ratio
    // comes from SDL's own two sizes (which agree with each other even where
    // SDL is wrong about the window, as with no window manager).
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(w.nativeHandle());
    SDL_GetWindowSize(sdlWindow, &ww, &wh);
    SDL_GL_GetDrawableSize(sdlWindow, &dw, &dh);
    // A drawable 2560 wide in a window 1280 wide gives 2, so a click at 300 lands on surface pixel
    // 600. If either size is unknown the coordinates pass unscaled.
    float sx = ww > 0 && dw > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 && dh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    auto px = [&](int x, int y) { return Vec2(static_cast<float>(x) * sx, static_cast<float>(y) * sy); };
    // Reads the size at each call, so fingers that arrive after a resize in the same run are
    // mapped to the new surface.
    auto fingerPx = [&](float nx, float ny) {
        return Vec2(nx * static_cast<float>(w.width()), ny * static_cast<float>(w.height()));
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: result.quit = true; break;
            case SDL_WINDOWEVENT:
                // SDL can send both events for one resize, so the router may be told the same size
                // twice.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    // Must come before the router call, which passes on the size this stores.
                    w.refreshSize();
                    router.windowResized(Vec2(static_cast<float>(w.width()), static_cast<float>(w.height())));
                    result.resized = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // The release may go to another window and never arrive here. Without this
                    // reset, later movement would still count as dragging.
                    impl_->mouseDown = false;
                    router.focusLost();
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    result.quit = true;
                }
                break;
            case SDL_KEYDOWN: {
                // A held key makes SDL repeat the press; dropping the repeats gives the router one
                // keyDown per real press.
                if (e.key.repeat) break;
                // F11 and F3 are handled here and leave the switch early, so their presses do not
                // reach the router.
                if (e.key.keysym.sym == SDLK_F11) {
                    w.toggleFullscreen();
                    router.windowResized(Vec2(static_cast<float>(w.width()), static_cast<float>(w.height())));
                    break;
                }
                if (e.key.keysym.sym == SDLK_F3) {
                    result.toggleFrameTimes = true;
                    break;
                }
                int code = engineKey(e.key.keysym.sym);
                if (code >= 0) router.keyDown(code);
                break;
            }
            case SDL_KEYUP: {
                int code = engineKey(e.key.keysym.sym);
                if (code >= 0) router.keyUp(code);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes out of touches are dropped here, because the same
                // touch also arrives as finger events and would press twice. Buttons other than
                // the left are ignored.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                impl_->mouseDown = true;
                router.pointerDown(InputRouter::kMousePointer, px(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                impl_->mouseDown = false;
                router.pointerUp(InputRouter::kMousePointer, px(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // The pointer moves only while the button is held, but relative motion is passed
                // on either way. It is scaled like positions are: 5 units at a ratio of 2 become
                // 10 pixels.
                if (impl_->mouseDown) router.pointerMove(InputRouter::kMousePointer, px(e.motion.x, e.motion.y));
                router.mouseMotion(Vec2(static_cast<float>(e.motion.xrel) * sx, static_cast<float>(e.motion.yrel) * sy));
                break;
            case SDL_MOUSEWHEEL:
                // The precise value keeps fractions: a touchpad step of 0.25 would be lost in the
                // whole-number field.
                router.scroll(e.wheel.preciseY);
                break;
            case SDL_FINGERDOWN: router.fingerDown(e.tfinger.fingerId, fingerPx(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERMOTION: router.fingerMove(e.tfinger.fingerId, fingerPx(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERUP: router.fingerUp(e.tfinger.fingerId, fingerPx(e.tfinger.x, e.tfinger.y)); break;
            // `which` means two things: a device index when a controller is added, an instance id
            // when it is removed. The two helpers each expect their own kind.
            case SDL_CONTROLLERDEVICEADDED: impl_->openController(e.cdevice.which); break;
            case SDL_CONTROLLERDEVICEREMOVED: impl_->closeController(e.cdevice.which, router); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // An empty name means there is no engine name for this button, and the event is
                // dropped. Axes below follow the same rule.
                if (auto name = controllerButtonName(e.cbutton.button); !name.empty())
                    router.controllerButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Scales SDL's 16-bit range to about -1..1: 32767 gives 1.0 and -16384 gives about
                // -0.5. No dead zone is applied here.
                if (auto name = controllerAxisName(e.caxis.axis); !name.empty())
                    router.controllerAxis(name, static_cast<float>(e.caxis.value) / 32767.0f);
                break;
            case SDL_SENSORUPDATE:
                // Other sensors also report through this event, so the instance id is checked
                // against the accelerometer opened at the start.
                if (impl_->accelerometer && e.sensor.which == SDL_SensorGetInstanceID(impl_->accelerometer)) {
                    // SDL reports the reaction to gravity in m/s^2 (a phone on
                    // its back reads +z); the game reads g with gravity's sign.
                    const float* d = e.sensor.data;
                    // A phone lying on its back reports about +9.81 on z, which becomes -1 here:
                    // one g, pointing down through the phone.
                    router.deviceAcceleration(Vec3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY);
                }
                break;
            default: break;
        }
    }
    return result;
}

}  // namespace sk
