// Smooth look-at, smooth follow and shake.
#include "engine/visual/camera_behaviours.h"

#include <cmath>

namespace sk {

namespace {

// The fraction of the gap closed this frame.
float closing(float damping, float dt) {
    if (!(damping > 0)) return 1;
    if (!(dt > 0)) return 0;
    return 1 - std::exp(-damping * dt);
}

// Yaw in degrees of a horizontal direction (a positive yaw turns +Z to +X).
float yawOf(const Vec3& v) { return std::atan2(v.x, v.z) * kRad2Deg; }
Vec3 flatDirection(float yawDegrees) {
    const float r = yawDegrees * kDeg2Rad;
    return Vec3(std::sin(r), 0, std::cos(r));
}

}  // namespace

// ---- SmoothLookAt ------------------------------------------------------------------

void SmoothLookAt::describe(TypeBuilder<SmoothLookAt>& t) {
    t.field("target", &SmoothLookAt::target).field("offset", &SmoothLookAt::offset).field("damping", &SmoothLookAt::damping);
    t.op("SetTarget", &SmoothLookAt::SetTarget).op("Snap", &SmoothLookAt::Snap);
}

bool SmoothLookAt::desired(Quat& out) const {
    SceneObject* t = target.get();
    if (!t) return false;
    const Vec3 d = t->transform().position() + offset - transform().position();
    if (glm::dot(d, d) < 1e-12f) return false;
    out = lookRotation(d);
    return true;
}

void SmoothLookAt::afterFrame() {
    Quat want;
    if (!desired(want)) return;
    const float k = closing(damping, deltaTime());
    if (k <= 0) return;
    transform().setRotation(k >= 1 ? want : glm::normalize(slerp(transform().rotation(), want, k)));
}

void SmoothLookAt::Snap() {
    Quat want;
    if (desired(want)) transform().setRotation(want);
}

// ---- SmoothFollow -------------------------------------------------------------------

void SmoothFollow::describe(TypeBuilder<SmoothFollow>& t) {
    t.field("target", &SmoothFollow::target)
        .field("distance", &SmoothFollow::distance)
        .field("height", &SmoothFollow::height)
        .field("lookHeight", &SmoothFollow::lookHeight)
        .field("positionDamping", &SmoothFollow::positionDamping)
        .field("rotationDamping", &SmoothFollow::rotationDamping)
        .field("headingDamping", &SmoothFollow::headingDamping)
        .field("headingFrom", &SmoothFollow::headingFrom);
    t.op("SetTarget", &SmoothFollow::SetTarget).op("Snap", &SmoothFollow::Snap);
}

void SmoothFollow::afterFrame() { place(deltaTime()); }
void SmoothFollow::onEnable() { hasBearing_ = false; }

void SmoothFollow::Snap() { place(-1); }

void SmoothFollow::place(float dt) {
    SceneObject* t = target.get();
    if (!t) return;
    const bool snap = dt < 0;
    Transform& me = transform();
    const Vec3 tp = t->transform().position();
    const Vec3 pos = me.position();

    // The bearing it keeps to the target, first taken from where it is, swung
    // towards the target's heading.
    SceneObject* h = headingFrom.get();
    const float heading = h ? h->transform().localEulerAngles().y : t->transform().eulerAngles().y;
    if (!hasBearing_) {
        const Vec3 toTarget(tp.x - pos.x, 0, tp.z - pos.z);
        bearing_ = glm::dot(toTarget, toTarget) > 1e-8f ? yawOf(toTarget) : heading;
        hasBearing_ = true;
    }
    const float kh = snap ? (headingDamping > 0 ? 1.0f : 0.0f) : (headingDamping > 0 ? closing(headingDamping, dt) : 0.0f);
    bearing_ = repeat(bearing_ + deltaAngle(bearing_, heading) * kh, 360);

    const Vec3 wanted = tp + Vec3(0, height, 0) - flatDirection(bearing_) * distance;
    const Vec3 next = snap ? wanted : glm::mix(pos, wanted, closing(positionDamping, dt));
    const Vec3 look = tp + Vec3(0, lookHeight, 0) - next;
    Quat rot = me.rotation();
    if (glm::dot(look, look) > 1e-12f) {
        const Quat want = lookRotation(look);
        const float kr = snap ? 1.0f : closing(rotationDamping, dt);
        rot = kr >= 1 ? want : glm::normalize(slerp(rot, want, kr));
    }
    me.setPositionAndRotation(next, rot);
}

// ---- CameraShake -------------------------------------------------------------------

void CameraShake::describe(TypeBuilder<CameraShake>& t) {
    t.field("amplitude", &CameraShake::amplitude)
        .field("duration", &CameraShake::duration)
        .field("decay", &CameraShake::decay)
        .field("frequency", &CameraShake::frequency)
        .field("shakeOnEnable", &CameraShake::shakeOnEnable);
    t.op("Shake", &CameraShake::Shake).op("StopShake", &CameraShake::StopShake);
}

void CameraShake::onEnable() {
    if (shakeOnEnable) Shake();
}

void CameraShake::onDisable() {
    takeOff();
    shaking_ = false;
}

void CameraShake::Shake() {
    if (!isActiveAndEnabled()) return;
    shaking_ = true;
    elapsed_ = 0;
}

void CameraShake::StopShake() {
    takeOff();
    shaking_ = false;
}

void CameraShake::takeOff() {
    if (!onObject_) return;
    Transform& me = transform();
    // Moved by someone else since: their pose stands, with no offset in it.
    if (me.version() == writtenVersion_) me.setLocalPosition(base_);
    onObject_ = false;
    applied_ = Vec3(0);
}

void CameraShake::everyFrame() { takeOff(); }

void CameraShake::afterFrame() {
    takeOff();  // a mover that ran after us last frame has replaced the pose; nothing to undo then
    if (!shaking_) return;
    elapsed_ += deltaTime();
    float envelope = 1;
    if (duration > 0) {
        if (elapsed_ >= duration) {
            shaking_ = false;
            return;
        }
        envelope = std::pow(1 - elapsed_ / duration, decay > 0 ? decay : 0.0f);
    }
    // Three sines of unrelated rates: an irregular wobble that repeats exactly
    // from run to run (no draw from the game's random source).
    const float w = 2 * kPi * frequency * elapsed_;
    const Vec3 offset = amplitude * envelope * Vec3(std::sin(w), std::sin(1.31f * w + 1.7f), 0.6f * std::sin(0.87f * w + 3.1f));
    // In the parent's frame, so that taking it off restores the stored
    // position bit for bit.
    Transform& me = transform();
    base_ = me.localPosition();
    me.setLocalPosition(base_ + offset);
    writtenVersion_ = me.version();
    applied_ = offset;
    onObject_ = true;
}

}  // namespace sk
