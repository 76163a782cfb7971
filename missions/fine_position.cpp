/*
 * Runs the fine beside a stopped car and, separately, switches on the traffic cars' colliders
 * after a delay. Reaching the collider tagged "challan" stops the joystick input and opens the
 * dialog; DialougeBoxFalse then closes it and brings in the character.
 */
#include "missions/fine_position.h"

#include "engine/anim/animator.h"
#include "engine/save_store.h"
#include "missions/exit_car.h"
#include "state/keys.h"

void ChallanPositionScript::describe(sk::TypeBuilder<ChallanPositionScript>& t) {
    t.field("challandialouge", &ChallanPositionScript::challandialouge)
        .field("passengercharacter", &ChallanPositionScript::passengercharacter)
        .field("parkingpath", &ChallanPositionScript::parkingpath);
    t.op("DialougeBoxFalse", &ChallanPositionScript::DialougeBoxFalse);
}

void ChallanPositionScript::triggerEnter(sk::Collider& other) {
    // An open dialog blocks a second entry, so the joystick is not reset again while the player
    // reads.
    if (!other.object().compareTag("challan") || challandialouge->activeInHierarchy()) return;
    sk::SaveStore& store = engine().store();
    // The axes live in the store, apart from the joystick object, so they are zeroed here and do
    // not keep the last push once it is hidden.
    store.setFloat(state::kJoyStickValX, 0);
    store.setFloat(state::kJoyStickValY, 0);
    engine().requireOfType<ExitCarScript>().MyJoystick->setActive(false);
    sk::log().info("joystick false");
    challandialouge->setActive(true);
}

void ChallanPositionScript::DialougeBoxFalse() {
    challandialouge->setActive(false);
    parkingpath->setActive(false);
    passengercharacter->setActive(true);
    // The animator has its own enabled flag, which activating the object does not set.
    passengercharacter->require<sk::Animator>().setEnabled(true);
}

void EnableTrafficColliders::describe(sk::TypeBuilder<EnableTrafficColliders>& t) {
    t.field("trafficCars", &EnableTrafficColliders::trafficCars);
    t.op("EnableBoxCollidersOfTrafficCars", &EnableTrafficColliders::EnableBoxCollidersOfTrafficCars);
}

void EnableTrafficColliders::onFirstFrame() { callLater("EnableBoxCollidersOfTrafficCars", kDelay); }

void EnableTrafficColliders::EnableBoxCollidersOfTrafficCars() {
    for (size_t i = 0; i < trafficCars.size(); ++i) trafficCars[i]->setEnabled(true);
}
