// Buttons and pointer triggers.
#include "engine/ui/button.h"

#include "engine/registry.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"

namespace sk {

Binding bindingTo(const Component& target, std::string operation, OpArg arg) {
    Binding b;
    if (target.hasObject()) b.target = target.object().ref();
    b.type = target.type().name;
    b.operation = std::move(operation);
    b.arg = std::move(arg);
    return b;
}

void Button::Press() {
    UiEvent e;
    e.kind = UiEvent::Click;
    engine().queueUiEvent(*this, e);
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks_;
    // A binding may load a scene or destroy this button: walk by index over a
    // list that stays alive until the end of the phase.
    for (size_t i = 0; i < onClick.size(); ++i) onClick.at(i).fire();
}

void Button::onUiEvent(const UiEvent& e) {
    switch (e.kind) {
        case UiEvent::Click: click(); break;
        case UiEvent::PointerDown:
            if (isActiveAndEnabled()) ++pressed_;
            break;
        case UiEvent::PointerUp:
            if (pressed_ > 0) --pressed_;
            break;
        default: break;
    }
}

PointerTrigger& PointerTrigger::on(SceneObject& object) {
    if (PointerTrigger* t = object.get<PointerTrigger>()) return *t;
    return object.add<PointerTrigger>();
}

void PointerTrigger::onUiEvent(const UiEvent& e) {
    if (!isActiveAndEnabled()) return;
    const Array<Binding>* list = nullptr;
    switch (e.kind) {
        case UiEvent::PointerDown:
            ++holders_;
            list = &onPointerDown;
            break;
        case UiEvent::PointerDrag:
            if (holders_ == 0) return;
            list = &onDrag;
            break;
        case UiEvent::PointerUp:
            if (holders_ == 0) return;
            --holders_;
            list = &onPointerUp;
            break;
        default: return;
    }
    last_ = e.position;
    lastId_ = e.pointerId;
    // Walk by index: a handler may append bindings (or destroy this trigger,
    // whose lists stay alive until the end of the phase).
    for (size_t i = 0; i < list->size(); ++i) list->at(i).fire();
}

void registerUiTypes() {
    registerType<UiRect>();
    registerType<Button>();
    registerType<PointerTrigger>();
    registerType<TextLabel>();
    registerType<Image>();
    registerType<Slider>();
    registerType<AudioSource>();
    registerType<Joystick>();
}

}  // namespace sk
