/*
 * Collects key, axis, mouse, scroll and acceleration input as it arrives and hands it to queries
 * as a per-frame snapshot. Setters write only live or pending state, and beginFrame copies that
 * into the fields the queries read, so answers stay constant between two beginFrame calls and new
 * input shows up only after the next one.
 */
#include "engine/input.h"

#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "engine/text.h"

namespace sk {

Input::Input() = default;

// Repeated presses of a held key are ignored, so "went down" is recorded once per physical press.
// A press and release between two frames still reports down and up, though held is false.
void Input::pressKey(int code) {
    if (!validKey(code) || liveHeld_.test(code)) return;
    liveHeld_.set(code);
    pendingDown_.set(code);
}

void Input::releaseKey(int code) {
    if (!validKey(code) || !liveHeld_.test(code)) return;
    liveHeld_.reset(code);
    pendingUp_.set(code);
}

void Input::setAxis(std::string_view name, float value) {
    if (name.empty() || name.size() > kMaxAxisName) {
        LineBuffer line;
        line.append("Input axis name refused (empty or longer than ");
        line.append(static_cast<int>(kMaxAxisName));
        line.append(" characters): ");
        line.append(name);
        log().error(line.view());
        return;
    }
    // The whole table is searched before a free slot is used: clearAxis can leave a gap ahead of
    // an existing entry, and stopping there would store the name twice.
    AxisSlot* free = nullptr;
    for (AxisSlot& slot : liveAxes_) {
        if (slot.length == 0) {
            if (!free) free = &slot;
        } else if (slot.view() == name) {
            slot.value = value;
            return;
        }
    }
    if (!free) {
        LineBuffer line;
        line.append("Input axis table full (");
        line.append(kMaxAxes);
        line.append(" axes), ignoring axis: ");
        line.append(name);
        log().error(line.view());
        return;
    }
    std::memcpy(free->name.data(), name.data(), name.size());
    free->length = static_cast<uint8_t>(name.size());
    free->value = value;
}

void Input::clearAxis(std::string_view name) {
    for (AxisSlot& slot : liveAxes_)
        if (slot.length != 0 && slot.view() == name) slot = AxisSlot{};
}

// Replaces the pending delta, so the last call before beginFrame wins, whereas addScroll sums its
// calls.
void Input::setMouseDelta(Vec2 delta) { pendingMouse_ = delta; }

void Input::addScroll(float amount) { pendingScroll_ += amount; }

void Input::setAcceleration(Vec3 g) { liveAcceleration_ = g; }

void Input::pressBack() {
    // A tap that leaves Escape as it was: if the keyboard's Escape is held, it
    // stays held and the back key only adds its "went down" for this frame.
    if (liveHeld_.test(key::kEscape)) {
        pendingDown_.set(key::kEscape);
        return;
    }
    // The press must come first, since releaseKey ignores a key that is not held.
    pressKey(key::kEscape);
    releaseKey(key::kEscape);
}

void Input::beginFrame() {
    held_ = liveHeld_;
    down_ = pendingDown_;
    up_ = pendingUp_;
    axes_ = liveAxes_;
    mouse_ = pendingMouse_;
    scroll_ = pendingScroll_;
    acceleration_ = liveAcceleration_;
    // Only per-frame events are cleared, after being copied; held keys, axes and acceleration
    // persist until changed.
    pendingDown_.reset();
    pendingUp_.reset();
    pendingMouse_ = Vec2(0.0f);
    pendingScroll_ = 0.0f;
}

bool Input::keyDown(int code) const { return validKey(code) && down_.test(code); }
bool Input::keyHeld(int code) const { return validKey(code) && held_.test(code); }
bool Input::keyUp(int code) const { return validKey(code) && up_.test(code); }

float Input::externalValue(const AxisTable& table, std::string_view name) {
    for (const AxisSlot& slot : table)
        if (slot.length != 0 && slot.view() == name) return slot.value;
    return 0.0f;
}

// Opposite keys cancel to 0, and two keys for one direction still count once. The codes are tested
// without validKey, so callers must pass valid ones.
float Input::keyAxis(int negA, int negB, int posA, int posB) const {
    float v = 0.0f;
    if (held_.test(negA) || held_.test(negB)) v -= 1.0f;
    if (held_.test(posA) || held_.test(posB)) v += 1.0f;
    return v;
}

// An external value under a built-in name adds to it: Left held with external 0.25 gives -0.75,
// Right held with 0.5 clamps to 1. Mouse axes are not clamped.
float Input::axis(std::string_view name) const {
    float external = externalValue(axes_, name);
    if (name == "Horizontal")
        return std::clamp(keyAxis(key::kLeft, key::kA, key::kRight, key::kD) + external, -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(keyAxis(key::kDown, key::kS, key::kUp, key::kW) + external, -1.0f, 1.0f);
    if (name == "Mouse X") return mouse_.x + external;
    if (name == "Mouse Y") return mouse_.y + external;
    return external;
}

}  // namespace sk
