// Pointer routing: turns presses, moves and releases of mice and fingers (in
// reference pixels, y up; see ui_rect.h) into UI events for the controls under
// them. Every event is queued through Engine::queueUiEvent, so handlers run in
// the frame's handler phase, after the every-frame hooks.
//
// A press hit-tests the canvas: an element is an object active in the
// hierarchy with a UiRect that contains the point and an enabled image that is
// a raycast target, or an enabled pointer handler (Button, PointerTrigger,
// Slider, and any type added with addPointerHandlerType). The topmost element
// is the last one in scene order, as the renderer draws them. The press goes
// to the handlers of the hit object or, if it has none, of its nearest
// ancestor that has one (the label inside a button presses the button). That
// object keeps the pointer until it is released: moves send it PointerDrag and
// the release sends PointerUp, wherever the pointer went; a Button is clicked
// only if the release lands on it again. Pointers are independent (several
// fingers on several pedals).
//
// A modal owner (the advert layer) sees every event first and may claim it;
// a claimed event reaches nothing in the scene, except that a claimed release
// still lets go of what that pointer held (without a click), so no pedal stays
// pressed under an advert.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/engine.h"

namespace sk {

class UiLayer;

class UiPointer {
public:
    static constexpr int kMaxPointers = 10;
    // Sees PointerDown, PointerDrag and PointerUp before the scene does; returns
    // true to take the event. Set once; it is called without allocating.
    using ModalOwner = std::function<bool(UiEvent::Kind kind, int pointerId, Vec2 position)>;

    explicit UiPointer(UiLayer& layer);
    UiPointer(const UiPointer&) = delete;
    UiPointer& operator=(const UiPointer&) = delete;

    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    // Presses a control directly, whatever covers it (keys and controller
    // buttons bound to an on-screen control); released by pointerUp(id) and
    // clicked on release. Returns false if the control is not shown or takes no
    // pointer events, or the modal owner took the press.
    bool pressElement(int id, SceneObject& element, Vec2 position);
    // Lets go of every held control (PointerUp, no clicks): focus lost, or a
    // screen that takes over the input.
    void releaseAll();

    // The topmost element under a point, or nullptr.
    SceneObject* hitTest(Vec2 position) const;
    // The object whose handlers a press at the point would reach, or nullptr.
    SceneObject* handlerAt(Vec2 position) const;
    // The object the pointer holds, or nullptr (also once it was destroyed).
    SceneObject* pressedBy(int id) const;
    bool isDown(int id) const;
    int downCount() const;

    void setModal(ModalOwner owner) { modal_ = std::move(owner); }
    void clearModal() { modal_ = nullptr; }
    bool hasModal() const { return static_cast<bool>(modal_); }

private:
    struct Slot {
        int id = 0;
        bool down = false;
        bool direct = false;
        ObjectRef handler;
        Vec2 last{0};
    };
    Slot* find(int id);
    const Slot* find(int id) const;
    Slot* claimSlot(int id);
    bool offerToModal(UiEvent::Kind kind, int id, Vec2 position) const;
    void press(Slot& slot, SceneObject* handler, Vec2 position);
    void send(SceneObject& handler, UiEvent::Kind kind, int id, Vec2 position, bool buttonsOnly = false) const;
    void release(Slot& slot, Vec2 position, bool mayClick);

    // The roots whose trees hold a UI element, in scene order, as of
    // SceneObject::structureCount() == uiRootsAt_: the hit walk passes over
    // the rest of the scene.
    const std::vector<SceneObject*>& uiRoots() const;

    UiLayer& layer_;
    mutable std::vector<SceneObject*> uiRoots_;
    mutable uint32_t uiRootsAt_ = 0;
    mutable bool uiRootsKnown_ = false;
    std::array<Slot, kMaxPointers> slots_{};
    ModalOwner modal_;
};

// Component types that take pointer events. Button, PointerTrigger, Slider
// and Joystick are always listed; a new control lists its own type once at
// start-up, next to registering it for scene files.
void addPointerHandlerType(const TypeInfo& type);
bool isPointerHandler(const Component& c);
// The nearest object, from `o` up through its ancestors, with an enabled
// pointer handler, or nullptr.
SceneObject* pointerHandlerOf(SceneObject& o);

}  // namespace sk
