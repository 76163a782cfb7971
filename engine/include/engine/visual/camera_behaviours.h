// Behaviours that move a camera object (or any object) smoothly. Scripts only
// switch them on and off, retarget them, or start a shake; the motion itself is
// theirs. All three work in the after-frame hook, on the poses the frame's
// scripts left, and are frame-rate independent: a damping k closes the
// fraction 1 - e^(-k dt) of the remaining gap each frame, so 0 snaps at once.
//
// - SmoothLookAt turns its object towards a target point. The target may be
//   changed at any moment, every frame if need be; the turn continues from
//   the current rotation, so a retarget never jumps.
// - SmoothFollow keeps its object `distance` behind and `height` above a
//   target, swinging round behind the target's heading (or another object's
//   local yaw, `headingFrom`), and looks at it. It
//   starts every frame from where its object is (and takes its bearing from
//   there when switched on), so switching it on, or retargeting mid-way,
//   glides from there instead of jumping.
// - CameraShake adds a shaking offset to its object's position for a while and
//   takes it away again. It composes with whatever else moves the object: the
//   offset goes on after that mover has placed it (put the shake after the
//   mover: a later component on the same object) and comes off again before
//   the next frame's scripts run, so the mover never sees it. When the shake
//   ends, the object is exactly where the mover left it.
#pragma once

#include "engine/engine.h"

namespace sk {

class SmoothLookAt : public Behaviour {
    SK_TYPE(SmoothLookAt, Behaviour)
public:
    ObjectRef target;
    Vec3 offset{0};      // added to the target's position (world axes)
    float damping = 5;   // per second; 0: face the target at once

    static void describe(TypeBuilder<SmoothLookAt>& t);
    void afterFrame() override;
    void SetTarget(ObjectRef t) { target = t; }
    // Faces the target now.
    void Snap();

private:
    bool desired(Quat& out) const;
};

class SmoothFollow : public Behaviour {
    SK_TYPE(SmoothFollow, Behaviour)
public:
    ObjectRef target;
    float distance = 6;          // metres behind the target, horizontally
    float height = 2.5f;         // metres above the target's position
    float lookHeight = 1.2f;     // the point looked at, metres above the target's position
    float positionDamping = 5;   // how fast the position closes on its place
    float rotationDamping = 6;   // how fast it turns to look at the target
    float headingDamping = 3;    // how fast it swings round behind the target's heading; 0: never
    // When set, the heading is this object's yaw under its parent instead of
    // the target's: a camera pivot under a rolling ball turns the view in
    // quarter turns while the ball's spin stays out of it.
    ObjectRef headingFrom;

    static void describe(TypeBuilder<SmoothFollow>& t);
    void onEnable() override;
    void afterFrame() override;
    void SetTarget(ObjectRef t) { target = t; }
    // Jumps to the place and rotation it is heading for.
    void Snap();

private:
    void place(float dt);
    float bearing_ = 0;  // yaw from the camera towards the target
    bool hasBearing_ = false;
};

class CameraShake : public Behaviour {
    SK_TYPE(CameraShake, Behaviour)
public:
    float amplitude = 0.3f;     // metres, at the start
    float duration = 0.5f;      // seconds (scaled); 0 or less: until stopped or switched off
    float decay = 1;            // the envelope is (1 - t / duration)^decay: 0 flat, 1 linear, 2 fast
    float frequency = 18;       // shakes per second
    bool shakeOnEnable = true;  // switching it on starts a shake

    static void describe(TypeBuilder<CameraShake>& t);
    void onEnable() override;
    void onDisable() override;
    void everyFrame() override;
    void afterFrame() override;

    // Starts (or restarts) a shake; does nothing while switched off.
    void Shake();
    void StopShake();
    bool isShaking() const { return shaking_; }
    // The offset on the object now (zero between frames' scripts and after the end).
    Vec3 currentOffset() const { return applied_; }

private:
    void takeOff();
    bool shaking_ = false;
    bool onObject_ = false;  // an offset is on the object now
    float elapsed_ = 0;
    Vec3 applied_{0};
    Vec3 base_{0};  // local position under the offset
    uint32_t writtenVersion_ = 0;
};

}  // namespace sk
