#include "effects/spinners.h"

#include <algorithm>
#include <cmath>

void buttonRotate::everyFrame() { transform().rotate(sk::Vec3(0, 0, deltaTime() * kSpinRate), sk::Space::Self); }

void rotate::describe(sk::TypeBuilder<rotate>& t) { t.field("speed", &rotate::speed); }

void rotate::onFirstFrame() { trs = object().ref(); }

void rotate::everyFrame() {
    // Adding to the z of the world Euler angles (rotation = y * x * z) is the
    // same as one more turn about the object's own z, so the angles need not be
    // worked out and back each frame, nor the parents' rotations walked.
    sk::Transform& t = trs->transform();
    const float angle = speed * deltaTime();
    if (angle != stepAngle_) {
        stepAngle_ = angle;
        step_ = sk::angleAxis(angle, sk::Vec3(0, 0, 1));
    }
    // r * step_ with step_'s x and y (zero) left out of the products.
    const sk::Quat r = t.localRotation();
    const float c = step_.w, sz = step_.z;
    t.setLocalRotation(sk::Quat(r.w * c - r.z * sz, r.x * c + r.y * sz, r.y * c - r.x * sz, r.w * sz + r.z * c));
}

void RotatingPanel::describe(sk::TypeBuilder<RotatingPanel>& t) {
    t.field("direction", &RotatingPanel::direction).field("angle", &RotatingPanel::angle);
    t.op("changeDirection", &RotatingPanel::changeDirection);
}

void RotatingPanel::onFirstFrame() { callRepeating("changeDirection", kReverseEvery, kReverseEvery); }

float RotatingPanel::pingPong(float v, float length) {
    // An empty range would divide by zero and leave the panel at NaN.
    if (!(length > 0) || !std::isfinite(v)) return 0;
    const float span = 2 * length;
    const float r = std::clamp(v - span * std::floor(v / span), 0.0f, span);
    return length - std::fabs(r - length);
}

void RotatingPanel::everyFrame() {
    sk::Transform& t = transform();
    const sk::Vec3 e = t.localEulerAngles();
    const float v = e.y + deltaTime() * kRate * direction;
    t.setLocalEulerAngles(sk::Vec3(e.x, pingPong(v, angle), e.z));
}
