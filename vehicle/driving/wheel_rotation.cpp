/*
 * Turns four wheel objects about their own X axis every frame, all by the same angle; the rate is
 * fixed and scaled by frame time, so the vehicle's speed plays no part.
 */
#include "vehicle/driving/wheel_rotation.h"

void wheelrotation::describe(sk::TypeBuilder<wheelrotation>& t) {
    t.field("wheelFR", &wheelrotation::wheelFR)
        .field("wheelFL", &wheelrotation::wheelFL)
        .field("wheelRR", &wheelrotation::wheelRR)
        .field("wheelRL", &wheelrotation::wheelRL);
}

void wheelrotation::everyFrame() {
    const sk::Vec3 spin(kSpinRate * deltaTime(), 0, 0);
    wheelFR->transform().rotate(spin, sk::Space::Self);
    wheelFL->transform().rotate(spin, sk::Space::Self);
    wheelRR->transform().rotate(spin, sk::Space::Self);
    wheelRL->transform().rotate(spin, sk::Space::Self);
}
