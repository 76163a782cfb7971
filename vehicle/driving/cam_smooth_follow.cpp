/*
 * Trails the chosen bus with a damped chase camera. The first frame picks the target from the
 * stored bus number; after that the camera is moved by the shared chase functions and then turned
 * to face the bus. The last position, velocity and wanted angle form a memory that those functions
 * rewrite through the braces, so it carries over from frame to frame.
 */
#include "vehicle/driving/cam_smooth_follow.h"

#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "state/keys.h"
#include "vehicle/driving/chase_follow.h"

using sk::Vec3;

namespace {
// The garage offers five buses, and each carries its "ParkingPivot".
constexpr int kBusCount = 5;
}  // namespace

void CamSmoothFollow::describe(sk::TypeBuilder<CamSmoothFollow>& t) {
    t.field("target", &CamSmoothFollow::target)
        .field("distance", &CamSmoothFollow::distance)
        .field("height", &CamSmoothFollow::height)
        .field("targetHeightRatio", &CamSmoothFollow::targetHeightRatio)
        .field("heightDamping", &CamSmoothFollow::heightDamping)
        .field("rotationDamping", &CamSmoothFollow::rotationDamping)
        .field("followVelocity", &CamSmoothFollow::followVelocity)
        .field("velocityDamping", &CamSmoothFollow::velocityDamping)
        .field("lastPos", &CamSmoothFollow::lastPos)
        .field("currentVelocity", &CamSmoothFollow::currentVelocity)
        .field("wantedRotationAngle", &CamSmoothFollow::wantedRotationAngle)
        .field("reset", &CamSmoothFollow::reset);
}

void CamSmoothFollow::onFirstFrame() {
    sk::SceneObject& cars = engine().require("Cars");
    int n = engine().store().getInt(state::kSelectedBus, 0);
    // A level started without the garage (no bus chosen yet, or a value from
    // elsewhere) follows the first bus.
    if (n < 1 || n > kBusCount) n = 1;
    // Stored numbers count from 1 and children from 0, so bus 3 is child 2.
    target = cars.child(n - 1).findChild("ParkingPivot");
}

void CamSmoothFollow::afterFrame() {
    sk::SceneObject* t = target.get();
    if (!t) return;
    const sk::Transform& tt = t->transform();
    // Must run before chaseFollow: it moves lastPos to where the target is now, so the first
    // travel measured is zero and not a jump from an old position.
    if (reset) {
        vehicle::resetChase(tt, {lastPos, currentVelocity, wantedRotationAngle});
        reset = false;
    }
    const vehicle::ChaseTuning tuning{distance, height, heightDamping, rotationDamping, followVelocity, velocityDamping};
    sk::Transform& cam = transform();
    vehicle::chaseFollow(cam, tt, {lastPos, currentVelocity, wantedRotationAngle}, tuning, deltaTime());

    Vec3 look = tt.position();
    if (const sk::RigidBody* body = t->get<sk::RigidBody>()) look = tt.transformPoint(body->centerOfMass() / tt.localScale());
    // chaseFollow sets only the position, so the turn comes after it. The next frame reads its
    // starting yaw from this rotation.
    cam.lookAt(look + Vec3(0, height * targetHeightRatio, 0));
}
