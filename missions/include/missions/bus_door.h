// The driven bus's door, through the bool "door" of the bus's animator. The
// door button of a pick-up stop binds OpenDoor beside the bay's own handler;
// the final stop opens it when its door opens. An opened door closes by
// itself once the driven bus is released from the bay (no longer frozen), so
// it shuts behind a boarded passenger.
#pragma once

#include "engine/engine.h"

namespace missions {
// The active child of "Cars" (only the chosen bus is active), or none.
sk::SceneObject* drivenBus(sk::Engine& engine);
// Sets the bool "door" on the driven bus's animator; false if there is none.
bool setDrivenBusDoor(sk::Engine& engine, bool open);
}  // namespace missions

class BusDoor : public sk::Behaviour {
    SK_TYPE(BusDoor, sk::Behaviour)
public:
    static void describe(sk::TypeBuilder<BusDoor>& t);
    void everyFrame() override;
    void OpenDoor();
    void CloseDoor();
    bool isOpen() const { return open_; }

private:
    sk::ObjectRef bus_;  // the bus whose door was opened
    bool open_ = false;
    bool frozenSeen_ = false;  // the bus has been frozen since the door opened
};
