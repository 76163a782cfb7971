// The fine position beside a pulled-over car, and the traffic cars' solid
// colliders that come on one second into the level.
#pragma once

#include "engine/engine.h"
#include "engine/physics/collider.h"

class ChallanPositionScript : public sk::Behaviour {
    SK_TYPE(ChallanPositionScript, sk::Behaviour)
public:
    sk::ObjectRef challandialouge;     // the fine dialog
    sk::ObjectRef passengercharacter;  // a character with an animator, inactive until the fine
    sk::ObjectRef parkingpath;         // the route guide to the car

    static void describe(sk::TypeBuilder<ChallanPositionScript>& t);
    void triggerEnter(sk::Collider& other) override;
    void DialougeBoxFalse();
};

class EnableTrafficColliders : public sk::Behaviour {
    SK_TYPE(EnableTrafficColliders, sk::Behaviour)
public:
    sk::Array<sk::Ref<sk::BoxCollider>> trafficCars;  // left disabled in the scene

    static constexpr float kDelay = 1;  // seconds into the level

    static void describe(sk::TypeBuilder<EnableTrafficColliders>& t);
    void onFirstFrame() override;
    void EnableBoxCollidersOfTrafficCars();
};
