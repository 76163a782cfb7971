// The bindings at work: keys, controller buttons and axes pressing on-screen
// controls, turning the steering wheel, tilting the device; pointers and
// fingers reaching the canvas.
#include "engine/window/input_router.h"

#include <algorithm>
#include <cmath>

#include "engine/registry.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"

namespace sk {

namespace {

// SDL's game-controller numbering, which the event backend passes through.
constexpr const char* kButtonNames[] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
};
// A name's position is its axis number, which Source::control stores and axisValue_ is indexed by,
// so the order matters.
constexpr const char* kAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// Rescales what lies beyond the dead zone to start from 0, so there is no jump at its edge: with
// dz 0.2, 0.6 gives 0.5 and -0.6 gives -0.5. The negated comparison also turns NaN into 0.
float deadZoned(float v, float dz) {
    float a = std::fabs(v);
    if (!(a > dz)) return 0;
    float out = (a - dz) / (1 - dz);
    return std::copysign(std::min(out, 1.0f), v);
}

}  // namespace

int controllerButtonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
        if (name == kButtonNames[i]) return static_cast<int>(i);
    return -1;
}

int controllerAxisFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kAxisNames); ++i)
        if (name == kAxisNames[i]) return static_cast<int>(i);
    return -1;
}

std::string_view controllerButtonName(int button) {
    return button >= 0 && static_cast<size_t>(button) < std::size(kButtonNames) ? kButtonNames[button] : "";
}

std::string_view controllerAxisName(int axis) {
    return axis >= 0 && static_cast<size_t>(axis) < std::size(kAxisNames) ? kAxisNames[axis] : "";
}

// actions_ runs parallel to bindings_.actions, and one index serves both throughout. Button and
// axis names that are not in the tables are left out, so such a binding simply has fewer sources.
InputRouter::InputRouter(Engine& engine, Bindings bindings) : engine_(engine), bindings_(std::move(bindings)) {
    actions_.resize(bindings_.actions.size());
    for (size_t i = 0; i < actions_.size(); ++i) {
        const BindingAction& b = bindings_.actions[i];
        auto& src = actions_[i].sources;
        for (int k : b.keys) src.push_back(Source{Source::Key, k, 0, 0, false});
        for (auto& n : b.buttons)
            if (int c = controllerButtonFromName(n); c >= 0) src.push_back(Source{Source::Button, 0, c, 0, false});
        for (auto& a : b.axes)
            if (int c = controllerAxisFromName(a.axis); c >= 0)
                src.push_back(Source{Source::AxisSide, 0, c, a.direction, false});
    }
}

Vec2 InputRouter::toCanvas(Vec2 windowPixel) const { return engine_.ui().windowToCanvas(windowPixel); }

// A window without area is ignored and the canvas keeps its last size.
void InputRouter::windowResized(Vec2 pixels) {
    if (pixels.x > 0 && pixels.y > 0) engine_.ui().setWindowSize(pixels);
}

// ---- pointers -----------------------------------------------------------------------

void InputRouter::pointerDown(int id, Vec2 windowPixel) { engine_.ui().pointer().pointerDown(id, toCanvas(windowPixel)); }
void InputRouter::pointerMove(int id, Vec2 windowPixel) { engine_.ui().pointer().pointerMove(id, toCanvas(windowPixel)); }
void InputRouter::pointerUp(int id, Vec2 windowPixel) { engine_.ui().pointer().pointerUp(id, toCanvas(windowPixel)); }

// Adds up movement until update() hands it over. Window y runs down and the axis up, hence the
// sign; at a scale of 2, (10, 4) counts as (5, -2) before the axis factor.
void InputRouter::mouseMotion(Vec2 delta) {
    float s = engine_.ui().scale();
    if (s > 0) mouseDelta_ += Vec2(delta.x, -delta.y) / s * kMouseAxisPerPixel;
}

void InputRouter::scroll(float steps) { engine_.input().addScroll(steps); }

// Maps a system finger id to a small pointer id: slot 2 gives kFirstFingerPointer + 2. All slots
// are searched for the finger before a free one is claimed, so a repeated touch keeps its pointer.
// Returns -1 for an unknown finger, or when every slot is taken.
int InputRouter::fingerPointer(int64_t finger, bool claim) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingerUsed_[i] && fingers_[i] == finger) return kFirstFingerPointer + i;
    if (!claim) return -1;
    for (int i = 0; i < kMaxFingers; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = finger;
            return kFirstFingerPointer + i;
        }
    return -1;
}

void InputRouter::fingerDown(int64_t finger, Vec2 windowPixel) {
    int id = fingerPointer(finger, true);
    if (id >= 0) pointerDown(id, windowPixel);
}

void InputRouter::fingerMove(int64_t finger, Vec2 windowPixel) {
    int id = fingerPointer(finger, false);
    if (id >= 0) pointerMove(id, windowPixel);
}

void InputRouter::fingerUp(int64_t finger, Vec2 windowPixel) {
    int id = fingerPointer(finger, false);
    if (id < 0) return;
    pointerUp(id, windowPixel);
    // Freed after the release has gone out, so the slot can serve the next finger.
    fingerUsed_[id - kFirstFingerPointer] = false;
}

// ---- keys and controllers ---------------------------------------------------------------

void InputRouter::keyDown(int code) {
    // The held test drops key repeats, which would otherwise press again.
    if (code < 0 || code >= key::kCount || keysHeld_.test(code)) return;
    // A key the advert layer takes never reaches the game; its release then
    // finds nothing held and does nothing either.
    if (keyFilter_ && keyFilter_(code)) return;
    keysHeld_.set(code);
    engine_.input().pressKey(code);
    // One key may serve several actions, so the search does not stop at the first match.
    for (size_t a = 0; a < actions_.size(); ++a)
        for (Source& s : actions_[a].sources)
            if (s.kind == Source::Key && s.key == code) sourceChanged(a, s, true, false);
}

void InputRouter::keyUp(int code) {
    if (code < 0 || code >= key::kCount || !keysHeld_.test(code)) return;
    keysHeld_.reset(code);
    engine_.input().releaseKey(code);
    for (size_t a = 0; a < actions_.size(); ++a)
        for (Source& s : actions_[a].sources)
            if (s.kind == Source::Key && s.key == code) sourceChanged(a, s, false, false);
}

void InputRouter::controllerButton(std::string_view button, bool down) {
    int b = controllerButtonFromName(button);
    if (b < 0) return;
    for (size_t a = 0; a < actions_.size(); ++a)
        for (Source& s : actions_[a].sources)
            if (s.kind == Source::Button && s.control == b) sourceChanged(a, s, down, true);
}

// Each axis side acts as a button: with direction -1, a value of -0.7 counts as 0.7 against the
// threshold. The raw value is kept too, for the sticks and the tilt read in update().
void InputRouter::controllerAxis(std::string_view axis, float value) {
    int ax = controllerAxisFromName(axis);
    if (ax < 0 || !std::isfinite(value)) return;
    value = std::clamp(value, -1.0f, 1.0f);
    axisValue_[ax] = value;
    for (size_t a = 0; a < actions_.size(); ++a)
        for (Source& s : actions_[a].sources)
            if (s.kind == Source::AxisSide && s.control == ax)
                sourceChanged(a, s, value * static_cast<float>(s.direction) >= bindings_.pressThreshold, true);
}

// Lets go of all the controller was holding, as no release may follow. Actions also held by a key
// carry on, since that source still counts.
void InputRouter::controllerRemoved() {
    for (size_t a = 0; a < actions_.size(); ++a)
        for (Source& s : actions_[a].sources)
            if (s.kind != Source::Key) sourceChanged(a, s, false, true);
    axisValue_.fill(0);
}

void InputRouter::deviceAcceleration(Vec3 g) {
    // A single NaN or infinity discards the whole reading and leaves the previous one in use.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    sensor_ = g;
    hasSensor_ = true;
}

// Releases may go to another window, so everything held ends here. Keys and controller go first,
// so that their actions end through end() and release at the right points; releaseAll() then drops
// the pointers that remain, fingers among them.
void InputRouter::focusLost() {
    for (int k = 0; k < key::kCount; ++k)
        if (keysHeld_.test(k)) keyUp(k);
    controllerRemoved();
    engine_.ui().pointer().releaseAll();
    joystickDown_ = false;
    joystick_.reset();
    fingerUsed_.fill(false);
}

// ---- actions ---------------------------------------------------------------------------------

void InputRouter::sourceChanged(size_t a, Source& s, bool held, bool fromController) {
    // Repeated reports of the same state stop here; an analogue axis sends many, and counting them
    // would upset holders.
    if (s.held == held) return;
    s.held = held;
    ActionState& st = actions_[a];
    // The action begins with its first held source and ends with its last. With two keys bound to
    // it, letting go of one while the other is down changes nothing.
    st.holders += held ? 1 : -1;
    if (held && st.holders == 1) {
        // Settled by the source that starts the action and left alone when others join.
        st.viaController = fromController;
        begin(a);
    } else if (!held && st.holders == 0) {
        end(a);
    }
}

bool InputRouter::sceneReadsAxes() {
    // Looked up when a binding is pressed, not every frame: a press is rare
    // and the ball of a ball-run level may only become active after the load.
    for (const std::string& name : bindings_.axisReaders)
        if (const TypeInfo* t = TypeRegistry::global().find(name); t && engine_.findByType(*t)) return true;
    return false;
}

// Picks what the action does for as long as it is held, trying in turn the on-screen joystick, an
// input axis, the wheel, the listed controls and tilting. The first that applies wins, and the
// choice is not revisited until the next press. Mode::Nothing remains if none does.
void InputRouter::begin(size_t a) {
    const BindingAction& b = bindings_.actions[a];
    ActionState& st = actions_[a];
    st.mode = Mode::Nothing;
    st.target.reset();
    if (b.pushesJoystick()) {
        // On foot the driving controls are hidden; the same keys walk.
        if (SceneObject* j = shownJoystick()) {
            // Nothing is pressed yet: driveJoystick() adds up all such actions and moves the
            // pointer at the next update().
            st.mode = Mode::Joystick;
            joystick_ = j->ref();
            return;
        }
    }
    if (!b.axis.empty() && sceneReadsAxes()) {
        // Keys already reach "Horizontal" / "Vertical" through the engine's
        // input; a controller button drives the same axis instead.
        st.mode = st.viaController ? Mode::Axis : Mode::Nothing;
        return;
    }
    UiPointer& pointer = engine_.ui().pointer();
    const int id = actionPointer(a);
    if (!b.wheel.empty()) {
        bool wheelBusy = false;
        // One action turns the wheel at a time; a second one goes on to its listed controls. This
        // action's own mode was cleared above, so it does not count itself.
        for (const ActionState& other : actions_) wheelBusy = wheelBusy || other.mode == Mode::Wheel;
        SceneObject* wheel = wheelBusy ? nullptr : engine_.find(b.wheel);
        if (UiRect* rect = wheel ? wheel->get<UiRect>() : nullptr) {
            Rect r = rect->screenRect();
            st.wheelCentre = rect->center();
            // Four fifths of the way from the centre to the nearer edge: a 200 by 150 rectangle
            // gives 60.
            st.wheelRadius = 0.4f * std::min(r.width(), r.height());
            st.wheelAngle = 0;
            // A drag that starts at the top of the wheel and goes round it.
            if (pointer.pressElement(id, *wheel, st.wheelCentre + Vec2(0, st.wheelRadius))) {
                st.mode = Mode::Wheel;
                st.target = wheel->ref();
                return;
            }
        }
    }
    // Names are alternatives in order of preference; the first control that exists and accepts the
    // press is taken.
    for (const std::string& name : b.press) {
        SceneObject* control = engine_.find(name);
        if (!control) continue;
        UiRect* rect = control->get<UiRect>();
        Vec2 at = rect ? rect->center() : Vec2(0);
        if (pointer.pressElement(id, *control, at)) {
            st.mode = Mode::Press;
            st.target = control->ref();
            st.pressPoint = at;
            return;
        }
    }
    if (b.tilt != 0) st.mode = Mode::Tilt;
}

// Releases the pointer where it last was, so the control sees no sudden jump. Joystick, axis and
// tilt need no step here: update() reads the modes each time and finds this action gone.
void InputRouter::end(size_t a) {
    ActionState& st = actions_[a];
    UiPointer& pointer = engine_.ui().pointer();
    const int id = actionPointer(a);
    if (st.mode == Mode::Press) {
        pointer.pointerUp(id, st.pressPoint);
    } else if (st.mode == Mode::Wheel) {
        float rad = st.wheelAngle * kDeg2Rad;
        // Angle 0 is the top of the wheel and positive angles run clockwise: 90 degrees gives (1,
        // 0), the right-hand side.
        pointer.pointerUp(id, st.wheelCentre + st.wheelRadius * Vec2(std::sin(rad), std::cos(rad)));
    }
    st.mode = Mode::Idle;
    st.target.reset();
}

// A joystick action counts only while the shared pointer is really down, so opposite keys that
// cancel out do not count as pressing.
bool InputRouter::isActionPressing(std::string_view action) const {
    for (size_t a = 0; a < actions_.size(); ++a)
        if (bindings_.actions[a].name == action)
            return actions_[a].mode == Mode::Press || actions_[a].mode == Mode::Wheel ||
                   (actions_[a].mode == Mode::Joystick && joystickDown_);
    return false;
}

SceneObject* InputRouter::shownJoystick() const {
    // Looked up when a key goes down or the stick leaves its centre, not every frame.
    for (Component* c : engine_.findAllByType(typeOf<Joystick>()))
        if (c->isActiveAndEnabled()) return &c->object();
    return nullptr;
}

// Merges held keys and the controller stick into one push and drags a single pointer on the
// on-screen joystick to match. It presses when a push appears, moves while it lasts and releases
// when it ends or the joystick is hidden.
void InputRouter::driveJoystick() {
    Vec2 push(0);
    bool keysHeld = false;
    for (size_t a = 0; a < actions_.size(); ++a)
        if (actions_[a].mode == Mode::Joystick) {
            push += Vec2(bindings_.actions[a].joystickX, bindings_.actions[a].joystickY);
            keysHeld = true;
        }
    Vec2 stick(0);
    const int ax = controllerAxisFromName(bindings_.joystickAxisX);
    const int ay = controllerAxisFromName(bindings_.joystickAxisY);
    if (ax >= 0 && ay >= 0) {
        stick = Vec2(deadZoned(axisValue_[ax], bindings_.deadZone), deadZoned(axisValue_[ay], bindings_.deadZone));
        if (bindings_.joystickInvertY) stick.y = -stick.y;
    }
    const bool stickOut = stick != Vec2(0);
    // The joystick is looked up as the stick leaves its centre. If none is shown then, the stick
    // drives nothing until it has been centred and pushed again.
    if (stickOut && !stickWasOut_) {
        if (!joystick_.get())
            if (SceneObject* j = shownJoystick()) joystick_ = j->ref();
        stickDrives_ = joystick_.get() != nullptr;
    }
    if (!stickOut) stickDrives_ = false;
    stickWasOut_ = stickOut;

    Vec2 v = push + (stickDrives_ ? stick : Vec2(0));
    // Keeps diagonals from exceeding a full push: right and up together give (1, 1), shortened to
    // about (0.71, 0.71). Smaller pushes keep their strength.
    if (float len = glm::length(v); len > 1) v /= len;
    SceneObject* target = joystick_.get();
    Joystick* js = target ? target->get<Joystick>() : nullptr;
    const bool shown = js && js->isActiveAndEnabled();
    UiPointer& pointer = engine_.ui().pointer();
    if (!shown || v == Vec2(0)) {
        if (joystickDown_) pointer.pointerUp(kJoystickPointer, joystickAt_);
        joystickDown_ = false;
        // Opposite keys can add up to zero while held, so the target is kept for when one is let
        // go. A hidden joystick is forgotten at once, and a new press or stick movement has to
        // find it again.
        if (!shown || (!keysHeld && !stickDrives_)) joystick_.reset();
        return;
    }
    const Vec2 centre = js->centre();
    if (!joystickDown_) {
        // A refused press leaves joystickDown_ false, so the next update tries again.
        if (!pointer.pressElement(kJoystickPointer, *target, centre)) return;
        joystickDown_ = true;
        joystickAt_ = centre;
    }
    // A full push reaches the joystick's travel: half a push to the right with a travel of 80 puts
    // the pointer 40 right of the centre.
    const Vec2 at = centre + v * js->effectiveTravel();
    if (at != joystickAt_) {
        pointer.pointerMove(kJoystickPointer, at);
        joystickAt_ = at;
    }
}

void InputRouter::feedStickAxes() {
    // Every named axis gets one value a frame: its stick plus any controller
    // button driving it in a scene that reads the axes itself.
    struct Fed {
        std::string_view name;
        float value;
    };
    std::array<Fed, Input::kMaxAxes> fed{};
    size_t n = 0;
    // Sums values by name, so two sources of one axis do not overwrite each other. Names beyond
    // the array's size are dropped.
    auto add = [&](std::string_view name, float v) {
        for (size_t i = 0; i < n; ++i)
            if (fed[i].name == name) {
                fed[i].value += v;
                return;
            }
        if (n < fed.size()) fed[n++] = Fed{name, v};
    };
    for (const StickFeed& f : bindings_.sticks) {
        int ax = controllerAxisFromName(f.axis);
        if (ax < 0) continue;
        float v = deadZoned(axisValue_[ax], bindings_.deadZone);
        add(f.feeds, f.invert ? -v : v);
    }
    for (size_t a = 0; a < actions_.size(); ++a)
        if (actions_[a].mode == Mode::Axis)
            add(bindings_.actions[a].axis, static_cast<float>(bindings_.actions[a].axisDirection));
    // Clamped after adding: a stick at 0.6 with a button at 1 gives 1, and opposite buttons
    // cancel. Zeros are sent as well, which returns a bound axis to rest.
    for (size_t i = 0; i < n; ++i) engine_.input().setAxis(fed[i].name, std::clamp(fed[i].value, -1.0f, 1.0f));
}

// Meant to run once a frame: it turns held actions and stored controller values into pointer
// moves, axes, acceleration and mouse movement. Events between calls mostly change state that is
// read here.
void InputRouter::update(float dt) {
    // The negated test also catches NaN. With dt at 0 the wheel and key tilt stand still, but the
    // inputs are still fed.
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    UiPointer& pointer = engine_.ui().pointer();
    float keyTarget = 0;
    for (size_t a = 0; a < actions_.size(); ++a) {
        ActionState& st = actions_[a];
        const BindingAction& b = bindings_.actions[a];
        if (st.mode == Mode::Tilt) keyTarget += static_cast<float>(b.tilt) * bindings_.keyTilt;
        if (st.mode != Mode::Wheel) continue;
        SceneObject* wheel = st.target.get();
        if (!wheel || !wheel->activeInHierarchy()) continue;  // the router let go of it already
        // The wheel turns at a steady rate up to its limit: a turn of 1 at 200 degrees per second
        // adds 20 degrees in 0.1 s.
        st.wheelAngle = std::clamp(st.wheelAngle + static_cast<float>(b.turn) * bindings_.wheelDegreesPerSecond * dt,
                                   -bindings_.wheelDegrees, bindings_.wheelDegrees);
        float rad = st.wheelAngle * kDeg2Rad;
        pointer.pointerMove(actionPointer(a), st.wheelCentre + st.wheelRadius * Vec2(std::sin(rad), std::cos(rad)));
    }
    driveJoystick();
    keyTarget = std::clamp(keyTarget, -1.0f, 1.0f);
    float step = bindings_.tiltPerSecond * dt;
    // Moves towards the target by at most one step without passing it: from 0.95 with a step of
    // 0.1 it stops at 1. With no tilt action held the target is 0, so it eases back level.
    keyTilt_ = keyTilt_ < keyTarget ? std::min(keyTarget, keyTilt_ + step) : std::max(keyTarget, keyTilt_ - step);

    float stick = 0;
    if (int ax = controllerAxisFromName(bindings_.tiltAxis); ax >= 0) stick = deadZoned(axisValue_[ax], bindings_.deadZone);
    tilt_ = std::clamp(stick + keyTilt_, -1.0f, 1.0f);
    // The real sensor is used while stick and keys are level. Otherwise a vector of length 1 is
    // made up: a tilt of 0.6 gives (0.6, 0, -0.8).
    if (hasSensor_ && tilt_ == 0) {
        engine_.input().setAcceleration(sensor_);
    } else {
        // A phone tilted sideways by `tilt` g, otherwise lying on its back.
        engine_.input().setAcceleration(Vec3(tilt_, 0, -std::sqrt(std::max(0.0f, 1 - tilt_ * tilt_))));
    }
    feedStickAxes();
    // Movement gathered since the last update is sent once, then a single zero when the mouse
    // rests, so the last delta is not left standing. After that nothing is sent until it moves
    // again.
    if (mouseDelta_ != Vec2(0)) {
        engine_.input().setMouseDelta(mouseDelta_);
        mouseDelta_ = Vec2(0);
        mouseMoved_ = true;
    } else if (mouseMoved_) {
        engine_.input().setMouseDelta(Vec2(0));
        mouseMoved_ = false;
    }
}

}  // namespace sk
