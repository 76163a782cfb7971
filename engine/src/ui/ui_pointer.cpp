// Pointer routing: hit tests and per-pointer press state.
#include "engine/ui/ui_pointer.h"

#include <algorithm>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "ui_geometry.h"

namespace sk {

// ---- handler types ------------------------------------------------------------------

namespace {
// The engine's own controls are listed from the start, so routing works
// whether or not the scene-file registry was filled.
std::vector<const TypeInfo*>& handlerTypes() {
    static std::vector<const TypeInfo*> types{&typeOf<Button>(), &typeOf<PointerTrigger>(), &typeOf<Slider>(),
                                                  &typeOf<Joystick>()};
    return types;
}
}  // namespace

void addPointerHandlerType(const TypeInfo& type) {
    auto& list = handlerTypes();
    if (std::find(list.begin(), list.end(), &type) == list.end()) list.push_back(&type);
}

bool isPointerHandler(const Component& c) {
    for (const TypeInfo* t : handlerTypes())
        if (c.type().isA(*t)) return true;
    return false;
}

static bool hasEnabledHandler(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->isDestroyed() && c->enabled() && isPointerHandler(*c)) return true;
    return false;
}

SceneObject* pointerHandlerOf(SceneObject& o) {
    for (SceneObject* s = &o; s; s = s->parent())
        if (!s->isDestroyed() && s->activeInHierarchy() && hasEnabledHandler(*s)) return s;
    return nullptr;
}

// ---- hit tests ----------------------------------------------------------------------

namespace {

bool takesPointer(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (isPointerHandler(*c)) return true;
        if (c->type().isA(typeOf<Image>()) && static_cast<const Image&>(*c).raycastTarget) return true;
    }
    return false;
}

void hitWalk(SceneObject& o, const UiPlacement& parent, Vec2 point, SceneObject*& topmost);

// The children of `o` under `base`; inactive ones are passed over here rather
// than in a call each (most of the scene is not UI and much of it is off).
void hitChildren(const SceneObject& o, const UiPlacement& base, Vec2 point, SceneObject*& topmost) {
    for (size_t i = 0; i < o.childCount(); ++i) {
        SceneObject& c = o.child(i);
        if (!c.isDestroyed() && c.activeInHierarchy()) hitWalk(c, base, point, topmost);
    }
}

// An element: placed once per query; the point is tested before what the
// element takes, which costs a look through its components.
[[gnu::noinline]] void hitElement(SceneObject& o, const UiRect& r, const UiPlacement& parent, Vec2 point,
                                  SceneObject*& topmost) {
    const UiPlacement own = placeIn(parent, r);
    if (placementContains(own, point) && takesPointer(o)) topmost = &o;
    hitChildren(o, own, point, topmost);
}

// Walks the scene in drawing order carrying the placement of the nearest
// UiRect ancestor down, so each element is placed once per query.
void hitWalk(SceneObject& o, const UiPlacement& parent, Vec2 point, SceneObject*& topmost) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    if (const UiRect* r = o.get<UiRect>())
        hitElement(o, *r, parent, point, topmost);
    else
        hitChildren(o, parent, point, topmost);
}

// Whether the tree holds a UI element, destroyed or not, active or not.
bool holdsUiRect(const SceneObject& o) {
    const TypeInfo& t = typeOf<UiRect>();
    for (auto& c : o.components())
        if (c->type().isA(t)) return true;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (holdsUiRect(o.child(i))) return true;
    return false;
}

}  // namespace

UiPointer::UiPointer(UiLayer& layer) : layer_(layer) {}

const std::vector<SceneObject*>& UiPointer::uiRoots() const {
    if (uiRootsKnown_ && uiRootsAt_ == SceneObject::structureCount()) return uiRoots_;
    uiRoots_.clear();
    for (const auto& r : layer_.engine().roots())
        if (holdsUiRect(*r)) uiRoots_.push_back(r.get());
    uiRootsAt_ = SceneObject::structureCount();
    uiRootsKnown_ = true;
    return uiRoots_;
}

SceneObject* UiPointer::hitTest(Vec2 position) const {
    UiPlacement canvas = canvasPlacement(layer_.canvasSize());
    SceneObject* topmost = nullptr;
    const auto& roots = uiRoots();
    for (size_t i = 0; i < roots.size(); ++i) hitWalk(*roots[i], canvas, position, topmost);
    return topmost;
}

SceneObject* UiPointer::handlerAt(Vec2 position) const {
    SceneObject* hit = hitTest(position);
    return hit ? pointerHandlerOf(*hit) : nullptr;
}

// ---- pointers -------------------------------------------------------------------------

UiPointer::Slot* UiPointer::find(int id) {
    for (Slot& s : slots_)
        if (s.down && s.id == id) return &s;
    return nullptr;
}

const UiPointer::Slot* UiPointer::find(int id) const { return const_cast<UiPointer*>(this)->find(id); }

UiPointer::Slot* UiPointer::claimSlot(int id) {
    for (Slot& s : slots_)
        if (!s.down) {
            s = Slot{};
            s.id = id;
            return &s;
        }
    return nullptr;
}

bool UiPointer::isDown(int id) const { return find(id) != nullptr; }

int UiPointer::downCount() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.down ? 1 : 0;
    return n;
}

SceneObject* UiPointer::pressedBy(int id) const {
    const Slot* s = find(id);
    return s ? s->handler.get() : nullptr;
}

bool UiPointer::offerToModal(UiEvent::Kind kind, int id, Vec2 position) const {
    return modal_ && modal_(kind, id, position);
}

void UiPointer::send(SceneObject& handler, UiEvent::Kind kind, int id, Vec2 position, bool buttonsOnly) const {
    UiEvent e;
    e.kind = kind;
    e.position = position;
    e.pointerId = id;
    Engine& engine = layer_.engine();
    // Index walk: queueing runs no hooks, but stay safe if that ever changes.
    const auto& comps = handler.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (c.isDestroyed() || !c.enabled()) continue;
        if (buttonsOnly ? !c.type().isA(typeOf<Button>()) : !isPointerHandler(c)) continue;
        engine.queueUiEvent(c, e);
    }
}

void UiPointer::press(Slot& slot, SceneObject* handler, Vec2 position) {
    slot.down = true;
    slot.last = position;
    slot.handler = ObjectRef(handler);
    if (handler) send(*handler, UiEvent::PointerDown, slot.id, position);
}

void UiPointer::release(Slot& slot, Vec2 position, bool mayClick) {
    SceneObject* handler = slot.handler.get();
    bool direct = slot.direct;
    slot.down = false;
    slot.handler.reset();
    if (!handler) return;
    send(*handler, UiEvent::PointerUp, slot.id, position);
    // A click needs the release on the same control a press began on, as a
    // finger that slides off a button cancels it.
    if (mayClick && (direct || handlerAt(position) == handler)) send(*handler, UiEvent::Click, slot.id, position, true);
}

void UiPointer::pointerDown(int id, Vec2 position) {
    if (Slot* held = find(id)) release(*held, held->last, false);  // its release was lost
    if (offerToModal(UiEvent::PointerDown, id, position)) return;
    Slot* slot = claimSlot(id);
    if (!slot) {
        log().printError("UI: more than ", kMaxPointers, " pointers down; pointer ", id, " ignored");
        return;
    }
    press(*slot, handlerAt(position), position);
}

bool UiPointer::pressElement(int id, SceneObject& element, Vec2 position) {
    if (Slot* held = find(id)) release(*held, held->last, false);
    if (offerToModal(UiEvent::PointerDown, id, position)) return false;
    if (element.isDestroyed() || !element.activeInHierarchy()) return false;
    SceneObject* handler = pointerHandlerOf(element);
    if (!handler) return false;
    Slot* slot = claimSlot(id);
    if (!slot) return false;
    slot->direct = true;
    press(*slot, handler, position);
    return true;
}

void UiPointer::pointerMove(int id, Vec2 position) {
    if (offerToModal(UiEvent::PointerDrag, id, position)) return;
    Slot* slot = find(id);
    if (!slot) return;
    slot->last = position;
    if (SceneObject* handler = slot->handler.get()) send(*handler, UiEvent::PointerDrag, id, position);
}

void UiPointer::pointerUp(int id, Vec2 position) {
    bool claimed = offerToModal(UiEvent::PointerUp, id, position);
    if (Slot* slot = find(id)) release(*slot, position, !claimed);
}

void UiPointer::releaseAll() {
    for (Slot& s : slots_)
        if (s.down) release(s, s.last, false);
}

}  // namespace sk
