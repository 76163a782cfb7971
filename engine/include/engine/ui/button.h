// On-screen controls that call the game through bindings: a button fires its
// click bindings; a pointer trigger fires bindings on press, drag and release.
// A pointer, a key bound to the control, or a scripted player all reach them
// through the same UI events, handled in the frame's handler phase (see
// ui_pointer.h for how pointers find them). Bindings reach their targets even
// on inactive objects (a handler on a panel that is hidden until it opens).
#pragma once

#include <string>

#include "engine/engine.h"

namespace sk {

// A binding to an operation of `target`'s type on its object, for controls
// wired up at run time (the steering wheel registers its pointer handlers on
// its first frame). The type must be registered (registry.h).
Binding bindingTo(const Component& target, std::string operation, OpArg arg = {});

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
    void onDisable() override { pressed_ = 0; }
    // Clicks handled so far (scripted players and tests read it).
    int clickCount() const { return clicks_; }
    // A pointer holds it down (the renderer shows it pressed).
    bool isPressed() const { return pressed_ > 0; }

private:
    int clicks_ = 0;
    int pressed_ = 0;  // pointers holding it
};

// Press, drag and release bindings for controls held down (pedals, the steering
// wheel, nitro). A binding with an argument gets that argument; the pointer
// position (reference pixels) and id are available from lastPosition() and
// lastPointerId() while the handler runs. Drags and releases count only while
// held, so a release that never had a press fires nothing. Triggers may be
// added, and bindings appended, at run time.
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
    // The object's trigger, added if it has none.
    static PointerTrigger& on(SceneObject& object);

    void onUiEvent(const UiEvent& e) override;
    // Disabled or hidden while held: it lets go without firing, so a control
    // shown again does not start out held.
    void onDisable() override { holders_ = 0; }
    bool isHeld() const { return holders_ > 0; }
    Vec2 lastPosition() const { return last_; }
    int lastPointerId() const { return lastId_; }

private:
    int holders_ = 0;  // pointers holding it (two fingers may)
    Vec2 last_{0};
    int lastId_ = 0;
};

// Lists the UI types for scene files and the pointer handler types.
void registerUiTypes();

}  // namespace sk
