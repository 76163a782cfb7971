// Turns what the window reports (mouse, fingers, keys, controllers, the
// accelerometer) into the engine's input: pointer events on the canvas, keys
// and axes for scripts, and presses of on-screen controls by the bindings.
// No SDL here: the event backend translates SDL's events into these calls, and
// tests call them directly.
//
// - Pointers arrive in window pixels (top-left origin) and reach the game in
//   reference pixels; a mouse is pointer 0, each finger its own.
// - Every key goes to the engine's input, so scripts that read keys (the
//   camera's C, the reset's Return) see them; bound keys also press their
//   on-screen control, but only while it is shown, and a key filter (the
//   advert layer) sees every key press first.
// - A bound control stays pressed while any of its keys or buttons is held.
// - While an on-screen joystick is shown, actions that push it (and the
//   controller stick the bindings name for it) drag its knob as one pointer
//   of their own, from the joystick's centre towards the sum of what is held.
// - Controller axes do nothing unless the bindings name them; a bound axis
//   inside its dead zone reads as zero, so a stick resting slightly off centre
//   produces no input.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/window/bindings.h"

namespace sk {

class InputRouter {
public:
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstFingerPointer = 1;
    static constexpr int kMaxFingers = 6;
    // Bound actions press their controls as pointers of these ids.
    static constexpr int kFirstActionPointer = 60;
    // The pointer that drags a shown on-screen joystick for keys and the stick.
    static constexpr int kJoystickPointer = 59;
    // "Mouse X" / "Mouse Y" per reference pixel moved.
    static constexpr float kMouseAxisPerPixel = 0.1f;

    InputRouter(Engine& engine, Bindings bindings);
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    const Bindings& bindings() const { return bindings_; }
    // Sees every key press first; returns true to take it (the advert layer).
    void setKeyFilter(std::function<bool(int code)> filter) { keyFilter_ = std::move(filter); }

    void windowResized(Vec2 pixels);

    // Pointers, in window pixels.
    void pointerDown(int id, Vec2 windowPixel);
    void pointerMove(int id, Vec2 windowPixel);
    void pointerUp(int id, Vec2 windowPixel);
    // Mouse movement with no button held (orbit cameras read it).
    void mouseMotion(Vec2 deltaWindowPixels);
    void scroll(float steps);
    // Fingers are numbered by the device; they get pointer ids here.
    void fingerDown(int64_t finger, Vec2 windowPixel);
    void fingerMove(int64_t finger, Vec2 windowPixel);
    void fingerUp(int64_t finger, Vec2 windowPixel);

    // Keys, by engine key code. A repeat of a held key does nothing.
    void keyDown(int code);
    void keyUp(int code);

    // Controllers: SDL game-controller names; axes -1..1 (triggers 0..1).
    void controllerButton(std::string_view button, bool down);
    void controllerAxis(std::string_view axis, float value);
    // The controller went away: everything it held lets go.
    void controllerRemoved();

    // The device's accelerometer, in g (a phone flat on its back: (0, 0, -1)).
    void deviceAcceleration(Vec3 g);

    // The window lost focus: every key, button and pointer lets go.
    void focusLost();

    // Once per frame, before Engine::frame: turns held wheels, feeds tilt and
    // sticks into the engine's input.
    void update(float dt);

    // Whether the current scene reads the device axes itself (one of the
    // bindings' axis readers is in it).
    bool sceneReadsAxes();
    // For tests and the overlay: is this action holding a control now?
    bool isActionPressing(std::string_view action) const;
    float tilt() const { return tilt_; }

private:
    enum class Mode : uint8_t { Idle, Press, Wheel, Tilt, Axis, Joystick, Nothing };
    struct Source {
        enum Kind : uint8_t { Key, Button, AxisSide } kind;
        int key = 0;
        int control = 0;  // SDL's button or axis number, by name lookup
        int direction = 0;
        bool held = false;
    };
    struct ActionState {
        std::vector<Source> sources;
        int holders = 0;
        bool viaController = false;  // the press began from a controller source
        Mode mode = Mode::Idle;
        ObjectRef target;
        Vec2 pressPoint{0};
        Vec2 wheelCentre{0};
        float wheelRadius = 0;
        float wheelAngle = 0;  // degrees turned so far, + clockwise
    };

    void sourceChanged(size_t action, Source& s, bool held, bool fromController);
    void begin(size_t action);
    void end(size_t action);
    int actionPointer(size_t action) const { return kFirstActionPointer + static_cast<int>(action); }
    Vec2 toCanvas(Vec2 windowPixel) const;
    int fingerPointer(int64_t finger, bool claim);
    void feedStickAxes();
    SceneObject* shownJoystick() const;
    void driveJoystick();

    Engine& engine_;
    Bindings bindings_;
    std::vector<ActionState> actions_;
    std::function<bool(int)> keyFilter_;
    std::bitset<key::kCount> keysHeld_;
    std::array<int64_t, kMaxFingers> fingers_{};
    std::array<bool, kMaxFingers> fingerUsed_{};
    // Controller axes by SDL axis number (6 of them), raw and after the dead zone.
    std::array<float, 8> axisValue_{};
    float keyTilt_ = 0;
    float tilt_ = 0;
    Vec3 sensor_{0, 0, -1};
    bool hasSensor_ = false;
    // The joystick being dragged for keys and the stick.
    ObjectRef joystick_;
    bool joystickDown_ = false;
    bool stickWasOut_ = false;   // the stick was off centre last frame
    bool stickDrives_ = false;   // it left the centre while a joystick was shown
    Vec2 joystickAt_{0};
    Vec2 mouseDelta_{0};
    bool mouseMoved_ = false;
};

// SDL's game-controller names and numbers, for the bindings and the events
// backend (no SDL needed); -1 or "" for what SDL does not name.
int controllerButtonFromName(std::string_view name);
int controllerAxisFromName(std::string_view name);
std::string_view controllerButtonName(int button);
std::string_view controllerAxisName(int axis);

}  // namespace sk
