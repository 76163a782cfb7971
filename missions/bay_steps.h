// Steps the pick-up bay and the final bay share.
#pragma once

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"

namespace missions::bay {

// Buses 1 to 4 are the first four children of "Cars"; a fifth child (bus 5)
// takes part too, in entry 4, so that every bus of the garage is parked alike.
constexpr size_t kBayBuses = 4;
constexpr size_t kFifthBus = 4;

// Step 1: entries 0 to 3 of `buses` from the children of "Cars", and entry 4
// from its fifth child when it has one.
void takeBuses(sk::Engine& engine, sk::Array<sk::ObjectRef>& buses);

inline bool isPlayer(const sk::Collider& c) { return c.object().compareTag("Player"); }

// Step 2, for a collider tagged "Player".
void enter(bool& isInParkingPosition, sk::Ref<sk::Image>& parkingImage);
// Step 4, for a collider tagged "Player".
void leave(bool& isInParkingPosition, sk::Ref<sk::Image>& parkingImage);
// Step 3: true when the bar is full and the bay should park the buses now.
bool fill(sk::Ref<sk::Image>& parkingImage, bool isReadyTostartParking, float dt);

// Step 5.2: every bus to the bay's x and z at its own height, with the bay's
// rotation, frozen.
void placeAndFreeze(const sk::Transform& bay, sk::Array<sk::ObjectRef>& buses);
// Step 8: every bus's rigid body back to dynamic, in index order.
void release(sk::Array<sk::ObjectRef>& buses);

// Step 6: the walking passenger, the first child of the bay's "Characters".
void startWalk(sk::SceneObject& bayObject);

}  // namespace missions::bay
