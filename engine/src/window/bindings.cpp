// Reading the desktop bindings file.
#include "engine/window/bindings.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/file_read.h"
#include "engine/input.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/window/input_router.h"

namespace sk {

namespace {

using Json = nlohmann::json;

struct NamedKey {
    const char* name;
    int code;
};
// Several names may share a code. Lookup by name accepts each of them, while keyName() gives back
// the first in the table, so Return is reported as "return" and not "enter".
constexpr NamedKey kNamedKeys[] = {
    {"backspace", key::kBackspace}, {"tab", key::kTab},           {"return", key::kReturn},
    {"enter", key::kReturn},        {"escape", key::kEscape},     {"space", key::kSpace},
    {"up", key::kUp},               {"down", key::kDown},         {"right", key::kRight},
    {"left", key::kLeft},           {"pageup", key::kPageUp},     {"pagedown", key::kPageDown},
    {"rightshift", key::kRightShift}, {"leftshift", key::kLeftShift}, {"rightctrl", key::kRightControl},
    {"leftctrl", key::kLeftControl}, {"f1", key::kF1},   {"f2", key::kF2},   {"f3", key::kF3},
    {"f4", key::kF4},   {"f5", key::kF5},   {"f6", key::kF6},   {"f7", key::kF7},   {"f8", key::kF8},
    {"f9", key::kF9},   {"f10", key::kF10}, {"f11", key::kF11}, {"f12", key::kF12},
};

// Kept word for word with content/bindings.json (a test compares them).
constexpr const char* kDefaultBindings = R"({
  "actions": [
    { "name": "accelerate", "keys": ["up", "w"], "axes": ["righttrigger"], "buttons": ["rightshoulder"],
      "press": ["Accelerator", "AcceleratorPedal", "RaceButton"], "axis": "Vertical+", "joystick": [0, 1] },
    { "name": "brake", "keys": ["down", "s"], "axes": ["lefttrigger"], "buttons": ["leftshoulder"],
      "press": ["Brake", "BrakePedal", "BrakeButton"], "axis": "Vertical-", "joystick": [0, -1] },
    { "name": "steer left", "keys": ["left", "a"], "buttons": ["dpleft"],
      "wheel": "Steering", "turn": -1, "press": ["LeftButton"], "tilt": -1, "axis": "Horizontal-",
      "joystick": [-1, 0] },
    { "name": "steer right", "keys": ["right", "d"], "buttons": ["dpright"],
      "wheel": "Steering", "turn": 1, "press": ["RightButton"], "tilt": 1, "axis": "Horizontal+",
      "joystick": [1, 0] },
    { "name": "nitro", "keys": ["n"], "buttons": ["a"], "press": ["Nitro", "NitroButton"] },
    { "name": "drift", "keys": ["space"], "buttons": ["b"], "press": ["Drift", "DriftButton"] },
    { "name": "camera", "buttons": ["y"], "press": ["CameraButton", "Camera"] },
    { "name": "reset", "buttons": ["x"], "press": ["ResetButton", "Reset"] },
    { "name": "pause", "keys": ["p"], "buttons": ["start"], "press": ["PauseButton", "Pause"] }
  ],
  "joystick": { "x": "leftx", "y": "lefty", "invertY": true },
  "tilt": { "axis": "leftx", "deadZone": 0.2, "keyTilt": 0.6, "perSecond": 3 },
  "sticks": [
    { "axis": "leftx", "feeds": "Horizontal" },
    { "axis": "lefty", "feeds": "Vertical", "invert": true }
  ],
  "axisReaders": ["playercontroller"],
  "pressThreshold": 0.5,
  "wheel": { "degrees": 200, "perSecond": 360 }
}
)";

// Turns parsed JSON into Bindings while collecting messages in a BindingsLoad. The bool methods
// return false once they have recorded an error, and their callers then stop, so at most one error
// is reported per file. Warnings do not stop the reading.
class Reader {
public:
    Reader(const std::string& file, BindingsLoad& out) : file_(file), out_(out) {}

    // Only records the message; the caller must still return. A message reads like "bindings.json:
    // actions[2].name: every action needs a name".
    void fail(const std::string& place, const std::string& what) { out_.errors.push_back(file_ + ": " + place + ": " + what); }
    void warn(const std::string& place, const std::string& what) {
        out_.warnings.push_back(file_ + ": " + place + ": " + what);
    }

    // Appends to out, and treats an absent key as success with nothing added. On a bad entry the
    // names before it stay in out, which does no harm because the failure discards the whole
    // result. Later code relies on the entries being non-empty.
    bool stringList(const Json& obj, const char* key, const std::string& place, std::vector<std::string>& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_array()) {
            fail(place + "." + key, "must be a list of names");
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& v = (*it)[i];
            if (!v.is_string() || v.get<std::string>().empty()) {
                fail(place + "." + key + "[" + std::to_string(i) + "]", "must be a non-empty name");
                return false;
            }
            out.push_back(v.get<std::string>());
        }
        return true;
    }

    // An absent key leaves out untouched, so the value it already has serves as the default.
    // Unlike stringList(), this joins place and key without a dot: pass "tilt." for a nested field
    // and an empty string at the top level.
    bool number(const Json& obj, const char* key, const std::string& place, float lo, float hi, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) {
            fail(place + key, "must be a number");
            return false;
        }
        double v = it->get<double>();
        // Compared as double before the narrowing to float, so a value too large for a float is
        // refused here and not converted.
        if (!(v >= lo && v <= hi)) {
            std::ostringstream s;
            s << "must be from " << lo << " to " << hi << " (is " << v << ")";
            fail(place + key, s.str());
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    // Leaves out alone when the key is absent. Since 0 is refused, a 0 seen afterwards means that
    // the field was not given.
    bool direction(const Json& obj, const char* key, const std::string& place, int& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number_integer() || (it->get<int>() != -1 && it->get<int>() != 1)) {
            fail(place + "." + key, "must be -1 or 1");
            return false;
        }
        out = it->get<int>();
        return true;
    }

    // Catches misspelt fields, which would otherwise have no effect and no message. A field newly
    // read elsewhere in this class must also be added to the matching list, or files that use it
    // get a false warning.
    void unknownKeys(const Json& obj, const std::string& place, std::initializer_list<const char*> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) warn(place.empty() ? it.key() : place + "." + it.key(), "unknown field, ignored");
        }
    }

    // Fills out from one entry of "actions". Only the name is required; the other fields may be
    // left out. Key names are turned into codes here, while button and axis names are checked but
    // kept as text.
    bool action(const Json& a, const std::string& place, BindingAction& out) {
        if (!a.is_object()) {
            fail(place, "must be an object");
            return false;
        }
        unknownKeys(a, place, {"name", "keys", "buttons", "axes", "press", "wheel", "turn", "tilt", "axis", "joystick"});
        auto name = a.find("name");
        if (name == a.end() || !name->is_string() || name->get<std::string>().empty()) {
            fail(place + ".name", "every action needs a name");
            return false;
        }
        out.name = name->get<std::string>();
        // Keys and axes are read into local lists because they need converting before they are
        // stored; buttons and press go straight into out.
        std::vector<std::string> keys, axes;
        if (!stringList(a, "keys", place, keys) || !stringList(a, "buttons", place, out.buttons) ||
            !stringList(a, "axes", place, axes) || !stringList(a, "press", place, out.press))
            return false;
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string at = place + ".keys[" + std::to_string(i) + "]";
            int code = keyCodeFromName(keys[i]);
            if (code < 0) {
                fail(at, "unknown key '" + keys[i] + "'");
                return false;
            }
            std::string_view why;
            // A reserved key costs only itself, not the action or the file: ["tab", "w"] warns
            // about tab and keeps w. An action may therefore end up with no keys at all.
            if (isScriptKey(code, &why)) {
                warn(at, "'" + keys[i] + "' is read by the game itself (" + std::string(why) +
                             "); binding it as well would act twice, so it is left out");
                continue;
            }
            out.keys.push_back(code);
        }
        for (size_t i = 0; i < out.buttons.size(); ++i)
            if (controllerButtonFromName(out.buttons[i]) < 0) {
                fail(place + ".buttons[" + std::to_string(i) + "]", "unknown controller button '" + out.buttons[i] + "'");
                return false;
            }
        for (size_t i = 0; i < axes.size(); ++i) {
            AxisPress p;
            std::string n = axes[i];
            // The sign is optional and is cut off before the name is looked up: "leftx-" becomes
            // axis "leftx" with direction -1, while "righttrigger" keeps the direction AxisPress
            // starts with. back() is valid because stringList() refuses empty names.
            if (n.back() == '+' || n.back() == '-') {
                p.direction = n.back() == '+' ? 1 : -1;
                n.pop_back();
            }
            p.axis = n;
            if (controllerAxisFromName(n) < 0) {
                fail(place + ".axes[" + std::to_string(i) + "]", "unknown controller axis '" + axes[i] + "'");
                return false;
            }
            out.axes.push_back(p);
        }
        auto wheel = a.find("wheel");
        if (wheel != a.end()) {
            if (!wheel->is_string()) {
                fail(place + ".wheel", "must be the name of the steering wheel image");
                return false;
            }
            out.wheel = wheel->get<std::string>();
        }
        if (!direction(a, "turn", place, out.turn) || !direction(a, "tilt", place, out.tilt)) return false;
        // Runs after both fields are read, since it concerns them together: a wheel without a turn
        // direction is an error, but a turn without a wheel is accepted.
        if (!out.wheel.empty() && out.turn == 0) {
            fail(place + ".turn", "an action that turns a wheel needs \"turn\": -1 or 1");
            return false;
        }
        auto axis = a.find("axis");
        if (axis != a.end()) {
            // A value that is not a string is treated as an empty one, so the same test reports
            // it. The minimum of 2 characters refuses a lone sign; "Vertical+" becomes axis
            // "Vertical" with direction 1.
            std::string s = axis->is_string() ? axis->get<std::string>() : std::string();
            if (s.size() < 2 || (s.back() != '+' && s.back() != '-')) {
                fail(place + ".axis", "must be an input axis name followed by + or - (\"Horizontal-\")");
                return false;
            }
            out.axisDirection = s.back() == '+' ? 1 : -1;
            s.pop_back();
            out.axis = s;
        }
        // Whole numbers and fractions are both accepted, so [0, 1] and [0.5, -0.5] pass. [0, 0] is
        // refused because it points nowhere.
        if (auto j = a.find("joystick"); j != a.end()) {
            if (!j->is_array() || j->size() != 2 || !(*j)[0].is_number() || !(*j)[1].is_number() ||
                std::fabs((*j)[0].get<double>()) > 1 || std::fabs((*j)[1].get<double>()) > 1 ||
                ((*j)[0].get<double>() == 0 && (*j)[1].get<double>() == 0)) {
                fail(place + ".joystick", "must be the direction it pushes the joystick, [x, y], each from -1 to 1, not both 0");
                return false;
            }
            out.joystickX = (*j)[0].get<float>();
            out.joystickY = (*j)[1].get<float>();
        }
        return true;
    }

    // Returns at the first error and may leave b partly filled, so b may be used only if no error
    // was recorded. "actions" is required, though its list may be empty; the other sections are
    // optional.
    void read(const Json& root, Bindings& b) {
        if (!root.is_object()) {
            fail("top level", "must be an object with \"actions\"");
            return;
        }
        unknownKeys(root, "", {"actions", "joystick", "tilt", "sticks", "axisReaders", "pressThreshold", "wheel"});
        auto actions = root.find("actions");
        if (actions == root.end() || !actions->is_array()) {
            fail("actions", "must be a list of actions");
            return;
        }
        // One bad action rejects the whole file, not just its own entry.
        for (size_t i = 0; i < actions->size(); ++i) {
            BindingAction a;
            if (!action((*actions)[i], "actions[" + std::to_string(i) + "]", a)) return;
            b.actions.push_back(std::move(a));
        }
        if (auto j = root.find("joystick"); j != root.end()) {
            if (!j->is_object()) return fail("joystick", "must be an object");
            unknownKeys(*j, "joystick", {"x", "y", "invertY"});
            // Once a "joystick" section is present, both axes are required; only invertY may be
            // left out.
            for (const char* k : {"x", "y"}) {
                auto ax = j->find(k);
                if (ax == j->end() || !ax->is_string() || controllerAxisFromName(ax->get<std::string>()) < 0)
                    return fail(std::string("joystick.") + k, "must be a controller axis name (\"leftx\")");
                (*k == 'x' ? b.joystickAxisX : b.joystickAxisY) = ax->get<std::string>();
            }
            if (auto inv = j->find("invertY"); inv != j->end()) {
                if (!inv->is_boolean()) return fail("joystick.invertY", "must be true or false");
                b.joystickInvertY = inv->get<bool>();
            }
        }
        if (auto t = root.find("tilt"); t != root.end()) {
            if (!t->is_object()) return fail("tilt", "must be an object");
            unknownKeys(*t, "tilt", {"axis", "deadZone", "keyTilt", "perSecond"});
            if (auto ax = t->find("axis"); ax != t->end()) {
                if (!ax->is_string() || controllerAxisFromName(ax->get<std::string>()) < 0)
                    return fail("tilt.axis", "must be a controller axis name (\"leftx\")");
                b.tiltAxis = ax->get<std::string>();
            }
            // The || stops at the first field that fails, so one message is recorded even if
            // several are out of range.
            if (!number(*t, "deadZone", "tilt.", 0, 0.95f, b.deadZone) || !number(*t, "keyTilt", "tilt.", 0, 1, b.keyTilt) ||
                !number(*t, "perSecond", "tilt.", 0.1f, 100, b.tiltPerSecond))
                return;
        }
        // Each entry needs both "axis" and "feeds"; "invert" is optional. The length limit on
        // "feeds" comes from Input::kMaxAxisName, and the number in the message has to be kept in
        // step with it by hand.
        if (auto s = root.find("sticks"); s != root.end()) {
            if (!s->is_array()) return fail("sticks", "must be a list");
            for (size_t i = 0; i < s->size(); ++i) {
                const Json& e = (*s)[i];
                std::string at = "sticks[" + std::to_string(i) + "]";
                if (!e.is_object()) return fail(at, "must be an object");
                unknownKeys(e, at, {"axis", "feeds", "invert"});
                StickFeed f;
                auto ax = e.find("axis");
                auto fe = e.find("feeds");
                if (ax == e.end() || !ax->is_string() || controllerAxisFromName(ax->get<std::string>()) < 0)
                    return fail(at + ".axis", "must be a controller axis name");
                if (fe == e.end() || !fe->is_string() || fe->get<std::string>().empty() ||
                    fe->get<std::string>().size() > Input::kMaxAxisName)
                    return fail(at + ".feeds", "must name an input axis (at most 31 characters)");
                f.axis = ax->get<std::string>();
                f.feeds = fe->get<std::string>();
                if (auto inv = e.find("invert"); inv != e.end()) {
                    if (!inv->is_boolean()) return fail(at + ".invert", "must be true or false");
                    f.invert = inv->get<bool>();
                }
                b.sticks.push_back(f);
            }
        }
        std::vector<std::string> readers;
        if (!stringList(root, "axisReaders", "top level", readers)) return;
        // Assigned only when the key is present, so an explicit empty list and an absent key are
        // kept apart here. parseBindings() clears the list beforehand, which makes both come out
        // empty.
        if (root.contains("axisReaders")) b.axisReaders = readers;
        if (!number(root, "pressThreshold", "", 0.05f, 1, b.pressThreshold)) return;
        if (auto w = root.find("wheel"); w != root.end()) {
            if (!w->is_object()) return fail("wheel", "must be an object");
            unknownKeys(*w, "wheel", {"degrees", "perSecond"});
            if (!number(*w, "degrees", "wheel.", 1, 1080, b.wheelDegrees) ||
                !number(*w, "perSecond", "wheel.", 1, 3600, b.wheelDegreesPerSecond))
                return;
        }
    }

private:
    // Held by reference, so the file name and the BindingsLoad must outlive the Reader. In
    // parseBindings() both do.
    const std::string& file_;
    BindingsLoad& out_;
};

}  // namespace

// Parses the built-in text anew on each call, through the same reader as a file. The name passed
// here is compared in parseBindings(), so the two strings must stay the same.
Bindings Bindings::defaults() {
    BindingsLoad l = parseBindings(kDefaultBindings, "built-in bindings");
    return l.bindings;
}

// Tells whether the game already reads this key directly, in which case Reader::action() leaves it
// out of the bindings. why is optional and is written only when the result is true; it then views
// a string literal, so it does not expire.
bool isScriptKey(int code, std::string_view* why) {
    const char* reason = nullptr;
    switch (code) {
        case key::kC: reason = "the driving camera changes its view with C"; break;
        case key::kReturn: reason = "the driving input resets the bus with Return"; break;
        case key::kEscape: reason = "Escape is the back key every screen reads"; break;
        case key::kTab:
        case key::kPageUp:
        case key::kPageDown: reason = "the bus roster cycles buses with Tab, Page Up and Page Down"; break;
        case key::kF3: reason = "F3 shows the frame times"; break;
        case key::kF11: reason = "F11 switches full screen"; break;
        default: return false;
    }
    if (why) *why = reason;
    return true;
}

// Single letters and digits stand for their own character code, with capitals folded to lower
// case, so "W" and "w" both give 'w'. Longer names are matched exactly against the table: "space"
// is found, "Space" is not. Returns -1 for an unknown name.
int keyCodeFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    }
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.code;
    return -1;
}

// The reverse of keyCodeFromName() for letters, digits and table entries. Any other code still
// gets a readable text such as "key 300", which cannot be turned back into a code.
std::string keyName(int code) {
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    return "key " + std::to_string(code);
}

// Gives usable bindings whether or not the text is good: either the whole file is taken, or the
// built-in set replaces it and errors says why. source names whichever of the two is in use.
BindingsLoad parseBindings(std::string_view json, const std::string& file) {
    BindingsLoad out;
    out.source = file;
    Json root;
    std::string problem;
    if (!parseJsonStrict(json, root, problem)) out.errors.push_back(file + ": " + problem + ": not valid JSON");
    if (out.errors.empty()) {
        Reader r(file, out);
        Bindings b;
        // Cleared so that a file without "axisReaders" has none. The other optional settings keep
        // the values Bindings starts with.
        b.axisReaders.clear();
        r.read(root, b);
        // b is moved over only now, so a file that fails halfway leaves none of its actions
        // behind.
        if (out.errors.empty()) out.bindings = std::move(b);
    }
    if (!out.errors.empty()) {
        // The warnings concern a file that is no longer used, so only the error is kept.
        out.warnings.clear();
        // Without this test a fault in the built-in text would make defaults() and parseBindings()
        // call each other without end.
        if (file != "built-in bindings") out.bindings = Bindings::defaults();
        out.source = "built-in defaults";
    }
    return out;
}

// A file that cannot be read, or that exceeds the size limit, gives the built-in bindings plus one
// error, the same outcome as a file that does not parse.
BindingsLoad loadBindingsFile(const std::string& path) {
    std::string text, error;
    if (readFileLimited(path, file_limits::kBindings, text, error) != FileRead::Ok) {
        BindingsLoad out;
        out.bindings = Bindings::defaults();
        out.errors.push_back(error);
        out.source = "built-in defaults";
        return out;
    }
    return parseBindings(text, path);
}

// An empty variable counts as unset. With XDG_CONFIG_HOME set to /tmp/cfg the path lies under
// /tmp/cfg; otherwise it lies under .config in HOME, or in the current directory when HOME is
// missing too.
std::string userBindingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/skarrowdelve/bindings.json";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/skarrowdelve/bindings.json";
}

// Picks one source and does not merge: the player's file, else the shipped one, else the built-in
// text. A faulty player's file falls back to the built-in bindings and not to the shipped file.
BindingsLoad loadBindings(const std::string& contentDir) {
    std::string user = userBindingsPath();
    std::string shipped = contentDir + "/bindings.json";
    BindingsLoad out;
    // Whatever stands at a path counts as the file there: a directory or a
    // FIFO in place of the player's copy is reported, not passed over.
    auto present = [](const std::string& p) {
        struct stat st {};
        // lstat does not follow links, so a link whose target is gone still counts as present and
        // leads to an error message.
        return ::lstat(p.c_str(), &st) == 0;
    };
    if (present(user)) {
        out = loadBindingsFile(user);
    } else if (present(shipped)) {
        out = loadBindingsFile(shipped);
    } else {
        out.bindings = Bindings::defaults();
        out.source = "built-in defaults";
    }
    // Reported here and not in the parser, so parseBindings() and loadBindingsFile() can be called
    // without writing to the log.
    for (auto& e : out.errors) log().error("bindings: " + e + "; the default bindings are used");
    for (auto& w : out.warnings) log().warning("bindings: " + w);
    return out;
}

}  // namespace sk
