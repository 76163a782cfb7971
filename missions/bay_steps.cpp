/*
 * Holds the parking steps as free functions without state of their own: the calling bay keeps the
 * flags, the bar image and the bus array and passes them in. A stay in the bay runs from enter
 * through repeated calls of fill to placeAndFreeze, and release later undoes the freeze.
 */
#include "bay_steps.h"

#include "engine/anim/animator.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/rigid_body.h"

namespace missions::bay {

void takeBuses(sk::Engine& engine, sk::Array<sk::ObjectRef>& buses) {
    sk::SceneObject& cars = engine.require("Cars");
    // The array must arrive with at least four entries; only the fifth is made room for below.
    for (size_t i = 0; i < kBayBuses; ++i) buses[i] = cars.child(i).ref();
    if (cars.childCount() > kFifthBus) {
        // Scenes written for four buses get the fifth entry here, once, on the first frame.
        if (buses.size() <= kFifthBus) buses.resize(kFifthBus + 1);
        buses[kFifthBus] = cars.child(kFifthBus).ref();
    }
}

void enter(bool& isInParkingPosition, sk::Ref<sk::Image>& parkingImage) {
    isInParkingPosition = true;
    parkingImage->object().setActive(true);
}

void leave(bool& isInParkingPosition, sk::Ref<sk::Image>& parkingImage) {
    isInParkingPosition = false;
    // Emptied on leaving, so a later entry starts from zero and a broken-off attempt doesn't
    // count.
    parkingImage->setFillAmount(0);
    parkingImage->object().setActive(false);
}

bool fill(sk::Ref<sk::Image>& parkingImage, bool isReadyTostartParking, float dt) {
    sk::Image& image = *parkingImage;
    // The call that fills the bar still returns false; the next one returns true. It goes on
    // returning true until the caller sets isReadyTostartParking, which also stops the filling.
    if (image.fillAmount() < 1 && !isReadyTostartParking) {
        image.setFillAmount(image.fillAmount() + dt);
        return false;
    }
    return image.fillAmount() >= 1 && !isReadyTostartParking;
}

void placeAndFreeze(const sk::Transform& bay, sk::Array<sk::ObjectRef>& buses) {
    const sk::Vec3 at = bay.position();
    const sk::Quat facing = bay.rotation();
    for (size_t i = 0; i < buses.size(); ++i) {
        sk::Transform& t = buses[i]->transform();
        // Keeping the bus's own height stops it sinking or floating: a bay at (10, 0, 5) puts a
        // bus at height 1.2 at (10, 1.2, 5).
        t.setPositionAndRotation(sk::Vec3(at.x, t.position().y, at.z), facing);
        buses[i]->require<sk::RigidBody>().setKinematic(true);
    }
}

void release(sk::Array<sk::ObjectRef>& buses) {
    for (size_t i = 0; i < buses.size(); ++i) buses[i]->require<sk::RigidBody>().setKinematic(false);
}

void startWalk(sk::SceneObject& bayObject) {
    sk::SceneObject* characters = bayObject.findChild("Characters");
    if (!characters) throw sk::MissingReference("'" + bayObject.name() + "' has no child 'Characters'");
    sk::SceneObject& walker = characters->child(0);
    walker.require<sk::PathMover>().setEnabled(true);
    walker.require<sk::Animator>().setBool("walk", true);
}

}  // namespace missions::bay
