// Two small camera scripts: Cameracontroller keeps the offset to a followed
// object that it had on its first frame (it never turns), smoothcamera turns
// towards a target, damped or at once.
#pragma once

#include "engine/engine.h"

class Cameracontroller : public sk::Behaviour {
    SK_TYPE(Cameracontroller, sk::Behaviour)
public:
    sk::ObjectRef player;
    sk::Vec3 offset{0};

    static void describe(sk::TypeBuilder<Cameracontroller>& t);
    void onFirstFrame() override;
    void afterFrame() override;
};

class smoothcamera : public sk::Behaviour {
    SK_TYPE(smoothcamera, sk::Behaviour)
public:
    sk::ObjectRef target;  // none: nothing happens
    float damping = 6;
    bool smooth = true;

    static void describe(sk::TypeBuilder<smoothcamera>& t);
    void afterFrame() override;
};

namespace missions {
// The shortest rotation taking unit vector `from` onto unit vector `to`
// (identity when `to` is zero).
sk::Quat fromToRotation(const sk::Vec3& from, const sk::Vec3& to);
}  // namespace missions
