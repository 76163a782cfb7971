#include "missions/bus_door.h"

#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"

namespace missions {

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
    frozenSeen_ = false;
}

void BusDoor::CloseDoor() {
    missions::setDrivenBusDoor(engine(), false);
    open_ = false;
}

void BusDoor::everyFrame() {
    if (!open_) return;
    sk::SceneObject* bus = missions::drivenBus(engine());
    sk::RigidBody* body = bus ? bus->get<sk::RigidBody>() : nullptr;
    if (!body) return;
    // The door is opened while the bus stands frozen in the bay; the bay
    // releases it once the passenger is aboard.
    if (body->isKinematic())
        frozenSeen_ = true;
    else if (frozenSeen_)
        CloseDoor();
}
