#include "effects/spinners.h"

#include <algorithm>
#include <cmath>

void buttonRotate::everyFrame() { transform().rotate(sk::Vec3(0, 0, deltaTime() * kSpinRate), sk::Space::Self); }

void rotate::describe(sk::TypeBuilder<rotate>& t) { t.field("speed", &rotate::speed); }

void rotate::onFirstFrame() { trs = object().ref(); }

void rotate::everyFrame() {
    sk::Transform& t = trs->transform();
    const sk::Vec3 e = t.eulerAngles();
    t.setEulerAngles(sk::Vec3(e.x, e.y, e.z + speed * deltaTime()));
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
