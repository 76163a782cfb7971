// The on-screen joystick: a base image with a knob child. A finger pressed on
// the base and dragged moves the knob with it, up to `travel` pixels from the
// base's centre; the offset, as a fraction of `travel`, is the stick's value,
// each axis in [-1, 1], with a round dead zone in the middle.
//
// - One finger at a time: the first to press holds it; others pressing on it
//   meanwhile are ignored, even after the first lets go. Letting go springs
//   the knob back and reads 0.
// - Every frame, in its every-frame hook (so before the frame's pointer events
//   are handled), it writes its two values to the saved floats named by
//   `xKey` and `yKey` ("JoyStickValX" / "JoyStickValY" by default; an empty
//   name writes nothing). That is an in-memory write; the store persists on
//   its own schedule.
// - Switched off (disabled, or its object hidden) it reads 0, writes 0 to
//   both keys once, and lets go of its finger: shown again, it is not held.
// - Keys and a controller's stick reach it through the desktop bindings as a
//   drag of their own pointer (docs/window.md), and scripted players press
//   and drag it as a finger would.
#pragma once

#include <string>

#include "engine/engine.h"

namespace sk {

class UiRect;

class Joystick : public Behaviour {
    SK_TYPE(Joystick, Behaviour)
public:
    ObjectRef knob;  // the image that follows the finger; empty: the first child with a UiRect
    float travel = 0;     // reference pixels from the centre to full deflection; 0: half the base's smaller side
    float deadZone = 0.1f;  // fraction of `travel` that reads 0; the rest is rescaled to reach 1 at the edge
    std::string xKey = "JoyStickValX";
    std::string yKey = "JoyStickValY";

    static void describe(TypeBuilder<Joystick>& t);

    void onFirstFrame() override;
    void everyFrame() override;
    void onDisable() override;
    void onUiEvent(const UiEvent& e) override;

    // Values in [-1, 1]; 0 while not held or switched off.
    Vec2 value() const { return isActiveAndEnabled() ? value_ : Vec2(0); }
    float horizontal() const { return value().x; }
    float vertical() const { return value().y; }
    bool isHeld() const { return holder_ >= 0; }
    // The knob's offset from the centre in reference pixels (what is drawn).
    Vec2 knobOffset() const { return offset_; }
    // Full deflection in reference pixels, and the base's centre on the canvas
    // (the desktop bindings drag it from there).
    float effectiveTravel() const;
    Vec2 centre() const;

private:
    void follow(Vec2 position);
    void letGo();
    void placeKnob();
    void writeStore(Vec2 v);

    int holder_ = -1;  // pointer id holding it
    Vec2 offset_{0};
    Vec2 value_{0};
    Vec2 knobHome_{0};  // the knob's anchoredPosition when centred
    Handle<UiRect> knobRect_;
};

}  // namespace sk
