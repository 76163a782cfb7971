// Buttons and pointer triggers.
#include "engine/ui/button.h"

#include "engine/registry.h"

namespace sk {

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
    if (e.kind == UiEvent::Click) click();
}

void PointerTrigger::onUiEvent(const UiEvent& e) {
    if (!isActiveAndEnabled()) return;
    last_ = e.position;
    const Array<Binding>* list = nullptr;
    switch (e.kind) {
        case UiEvent::PointerDown:
            held_ = true;
            list = &onPointerDown;
            break;
        case UiEvent::PointerDrag:
            if (!held_) return;
            list = &onDrag;
            break;
        case UiEvent::PointerUp:
            if (!held_) return;
            held_ = false;
            list = &onPointerUp;
            break;
        default: return;
    }
    for (size_t i = 0; i < list->size(); ++i) list->at(i).fire();
}

void registerUiTypes() {
    registerType<Button>();
    registerType<PointerTrigger>();
}

}  // namespace sk
