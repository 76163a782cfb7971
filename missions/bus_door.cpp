/*
 * Opens and closes the door of whichever bus is active through its animator's "door" flag. After
 * opening, the component watches that bus's rigid body each frame and closes the door when the
 * body goes from frozen back to free.
 */
#include "missions/bus_door.h"

#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"

namespace missions {

// Returns the first active child of "Cars", or null if there is no such object or no active child.
sk::SceneObject* drivenBus(sk::Engine& engine) {
    sk::SceneObject* cars = engine.find("Cars");
    if (!cars) return nullptr;
    for (size_t i = 0; i < cars->childCount(); ++i)
        if (cars->child(i).activeSelf()) return &cars->child(i);
    return nullptr;
}

bool setDrivenBusDoor(sk::Engine& engine, bool open) {
    sk::SceneObject* bus = drivenBus(engine);
    sk::Animator* animator = bus ? bus->get<sk::Animator>() : nullptr;
    if (!animator) return false;
    animator->setBool("door", open);
    return true;
}

}  // namespace missions

void BusDoor::describe(sk::TypeBuilder<BusDoor>& t) {
    t.op("OpenDoor", &BusDoor::OpenDoor).op("CloseDoor", &BusDoor::CloseDoor);
}

void BusDoor::OpenDoor() {
    open_ = missions::setDrivenBusDoor(engine(), true);
    sk::SceneObject* bus = open_ ? missions::drivenBus(engine()) : nullptr;
    // Remembered so the frame check watches the bus whose door was opened.
    bus_ = bus ? bus->ref() : sk::ObjectRef();
    frozenSeen_ = false;
}

void BusDoor::CloseDoor() {
    missions::setDrivenBusDoor(engine(), false);
    open_ = false;
}

void BusDoor::everyFrame() {
    if (!open_ || !bus_) return;
    sk::RigidBody* body = bus_->get<sk::RigidBody>();
    if (!body) return;
    // The door is opened while the bus stands frozen in the bay; the bay
    // releases it once the passenger is aboard.
    if (body->isKinematic())
        frozenSeen_ = true;
    else if (frozenSeen_)
        CloseDoor();
}
