// The on-screen joystick.
#include "engine/ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/save_store.h"
#include "engine/ui/ui_rect.h"

namespace sk {

// Turns one finger's drag into a two-axis value, moves a knob along with it and writes the axes to
// the save store. onFirstFrame finds the knob and its resting place; pointer events then go
// through follow or letGo, which update offset_ and value_ and place the knob. holder_ is the id
// of the pointer in control, negative while the stick is free.
void Joystick::describe(TypeBuilder<Joystick>& t) {
    t.field("knob", &Joystick::knob)
        .field("travel", &Joystick::travel)
        .field("deadZone", &Joystick::deadZone)
        .field("xKey", &Joystick::xKey)
        .field("yKey", &Joystick::yKey);
}

// Without a positive travel, uses half the rectangle's shorter side: 200 by 120 gives 60. The
// result stays above zero because follow divides by it.
float Joystick::effectiveTravel() const {
    if (travel > 0) return travel;
    if (const UiRect* r = get<UiRect>()) {
        const Rect s = r->screenRect();
        return std::max(0.5f * std::min(s.width(), s.height()), 1.0f);
    }
    return 1;
}

Vec2 Joystick::centre() const {
    const UiRect* r = get<UiRect>();
    return r ? r->center() : Vec2(0);
}

void Joystick::onFirstFrame() {
    // The knob's resting place is where the scene put it. (A copy of the
    // object finds its own knob.)
    knobRect_ = nullptr;
    if (SceneObject* k = knob.get()) {
        knobRect_ = k->get<UiRect>();
    } else {
        for (size_t i = 0; i < object().childCount() && !knobRect_; ++i)
            if (UiRect* r = object().child(i).get<UiRect>()) knobRect_ = r;
    }
    if (UiRect* r = knobRect_.get()) knobHome_ = r->anchoredPosition;
    placeKnob();
}

void Joystick::everyFrame() { writeStore(value_); }

void Joystick::onDisable() {
    letGo();
    // letGo clears only value_; without this the store would keep the last axes written.
    writeStore(Vec2(0));
}

void Joystick::writeStore(Vec2 v) {
    SaveStore& store = engine().store();
    if (!xKey.empty()) store.setFloat(xKey, v.x);
    if (!yKey.empty()) store.setFloat(yKey, v.y);
}

void Joystick::onUiEvent(const UiEvent& e) {
    if (!isActiveAndEnabled()) return;
    switch (e.kind) {
        case UiEvent::PointerDown:
            if (holder_ >= 0) return;  // another finger has it
            holder_ = e.pointerId;
            follow(e.position);
            break;
        case UiEvent::PointerDrag:
            if (e.pointerId == holder_) follow(e.position);
            break;
        case UiEvent::PointerUp:
            if (e.pointerId == holder_) letGo();
            break;
        default: break;
    }
}

void Joystick::follow(Vec2 position) {
    const float range = effectiveTravel();
    Vec2 d = position - centre();
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) d = Vec2(0);
    const float len = glm::length(d);
    if (len > range) d *= range / len;
    offset_ = d;
    const Vec2 v = d / range;
    const float m = std::min(glm::length(v), 1.0f);
    const float dz = std::clamp(deadZone, 0.0f, 0.99f);
    // Rescales so output starts at 0 at the dead zone's edge: with dz 0.2, a push of 0.6 gives 0.4
    // / 0.8 = 0.5. The 0.99 cap keeps 1 - dz above zero.
    value_ = m <= dz ? Vec2(0) : v * ((m - dz) / (1 - dz) / m);
    value_ = glm::clamp(value_, Vec2(-1), Vec2(1));
    placeKnob();
}

void Joystick::letGo() {
    holder_ = -1;
    offset_ = Vec2(0);
    value_ = Vec2(0);
    placeKnob();
}

void Joystick::placeKnob() {
    if (UiRect* r = knobRect_.get()) r->anchoredPosition = knobHome_ + offset_;
}

}  // namespace sk
