// Desktop bindings: which keys, controller buttons and controller axes press
// which on-screen controls. They belong to the desktop layer, not to the game:
// the game reads no configuration of its own, and a phone has none of this.
//
// The defaults ship as content/bindings.json; a copy the player edits in
// $XDG_CONFIG_HOME/skarrowdelve/bindings.json (else ~/.config/...) takes their
// place. A file that cannot be read or makes no sense is reported with the file
// and the place in it, and the defaults are used instead.
//
//   { "actions": [
//       { "name": "accelerate", "keys": ["up", "w"], "axes": ["righttrigger"],
//         "press": ["Accelerator", "AcceleratorPedal"], "axis": "Vertical+" },
//       { "name": "steer left", "keys": ["left", "a"], "buttons": ["dpleft"],
//         "wheel": "Steering", "turn": -1, "press": ["LeftButton"], "tilt": -1,
//         "axis": "Horizontal-", "joystick": [-1, 0] } ],
//     "joystick": { "x": "leftx", "y": "lefty", "invertY": true },
//     "tilt": { "axis": "leftx", "deadZone": 0.2, "keyTilt": 0.6 },
//     "sticks": [ { "axis": "leftx", "feeds": "Horizontal" } ],
//     "axisReaders": ["playercontroller"] }
//
// See docs/window.md for every field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk {

// A controller axis crossing a threshold counts as a held button ("righttrigger",
// "leftx-" for the stick pushed left, "lefty+" for down).
struct AxisPress {
    std::string axis;  // SDL game-controller axis name
    int direction = 1;  // +1: positive side; -1: negative side
};

struct BindingAction {
    std::string name;
    std::vector<int> keys;              // engine key codes (engine/input.h)
    std::vector<std::string> buttons;   // SDL game-controller button names
    std::vector<AxisPress> axes;
    // On-screen controls tried in order; the first one shown is pressed.
    std::vector<std::string> press;
    // The steering wheel image this action turns, as a drag would, while it is
    // shown (the wheel scheme); `turn` -1 turns it left, +1 right.
    std::string wheel;
    int turn = 0;
    // With neither the wheel nor a control shown (the tilt scheme): tilts the
    // device this way while held.
    int tilt = 0;
    // In scenes that read the device axes themselves, a controller source of
    // this action drives this axis instead ("Horizontal-", "Vertical+").
    std::string axis;
    int axisDirection = 0;
    // While an on-screen joystick is shown, this action pushes its knob this
    // way instead of pressing anything (held actions add up, diagonals come
    // out at full deflection, not beyond).
    float joystickX = 0;
    float joystickY = 0;
    bool pushesJoystick() const { return joystickX != 0 || joystickY != 0; }
};

struct StickFeed {
    std::string axis;   // SDL game-controller axis name
    std::string feeds;  // engine input axis name
    bool invert = false;
};

struct Bindings {
    std::vector<BindingAction> actions;
    // The controller axis that tilts the device (empty: none), its dead zone,
    // and how far (in g) a held tilt key tilts it.
    std::string tiltAxis;
    float deadZone = 0.2f;
    float keyTilt = 0.6f;
    float tiltPerSecond = 3.0f;  // how fast key tilt comes and goes
    // Controller axes fed into named input axes.
    std::vector<StickFeed> sticks;
    // The controller stick that drags a shown on-screen joystick (empty: none).
    std::string joystickAxisX;
    std::string joystickAxisY;
    bool joystickInvertY = false;
    // Component types whose presence marks a scene that reads the device axes
    // itself; there the movement keys press nothing.
    std::vector<std::string> axisReaders;
    float pressThreshold = 0.5f;   // axis value at which an AxisPress counts as held
    float wheelDegrees = 200;      // how far a held key turns the wheel
    float wheelDegreesPerSecond = 360;

    // The bindings compiled in, the same as content/bindings.json ships.
    static Bindings defaults();
};

// Keys that game scripts read themselves (the camera's C, the reset's Return,
// the back key, the roster's Tab / Page Up / Page Down); binding one to an
// on-screen control as well would act twice, so such a binding is refused.
bool isScriptKey(int code, std::string_view* why = nullptr);

// Engine key code for a name ("up", "f3", "n"), or -1.
int keyCodeFromName(std::string_view name);
std::string keyName(int code);

struct BindingsLoad {
    Bindings bindings;
    std::vector<std::string> errors;    // the file was refused: defaults in use
    std::vector<std::string> warnings;  // parts were ignored, the rest kept
    std::string source;                 // the file used, or "built-in defaults"
};

// Parses bindings from JSON text; `file` names it in messages.
BindingsLoad parseBindings(std::string_view json, const std::string& file);
// Reads one file; a missing file is an error naming it.
BindingsLoad loadBindingsFile(const std::string& path);
// The player's file if there is one, else the shipped defaults in the content
// directory, else the compiled-in defaults. Messages are logged.
BindingsLoad loadBindings(const std::string& contentDir);
// Where the player's own copy lives.
std::string userBindingsPath();

}  // namespace sk
