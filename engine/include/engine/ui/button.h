// On-screen controls that call the game through bindings: a button fires its
// click bindings; a pointer trigger fires bindings on press, drag and release.
// A pointer, a key bound to the control, or a scripted player all reach them
// through the same UI events, handled in the frame's handler phase.
#pragma once

#include "engine/engine.h"

namespace sk {

class Button : public Component {
    SK_TYPE(Button, Component)
public:
    Array<Binding> onClick;
    bool interactable = true;

    static void describe(TypeBuilder<Button>& t) {
        t.field("onClick", &Button::onClick);
        t.field("interactable", &Button::interactable);
        t.op("Press", &Button::Press);
    }
    // Queues a click for the handler phase, as a pointer would.
    void Press();
    // Fires the bindings now (the handler phase calls this).
    void click();
    void onUiEvent(const UiEvent& e) override;
    // Clicks handled so far (scripted players and tests read it).
    int clickCount() const { return clicks_; }

private:
    int clicks_ = 0;
};

// Press, drag and release bindings for controls held down (pedals, the steering
// wheel, nitro). A binding with an argument gets that argument; the pointer
// position is available from lastPosition() while the handler runs.
class PointerTrigger : public Component {
    SK_TYPE(PointerTrigger, Component)
public:
    Array<Binding> onPointerDown;
    Array<Binding> onDrag;
    Array<Binding> onPointerUp;

    static void describe(TypeBuilder<PointerTrigger>& t) {
        t.field("onPointerDown", &PointerTrigger::onPointerDown);
        t.field("onDrag", &PointerTrigger::onDrag);
        t.field("onPointerUp", &PointerTrigger::onPointerUp);
    }
    void onUiEvent(const UiEvent& e) override;
    bool isHeld() const { return held_; }
    Vec2 lastPosition() const { return last_; }

private:
    bool held_ = false;
    Vec2 last_{0};
};

void registerUiTypes();

}  // namespace sk
