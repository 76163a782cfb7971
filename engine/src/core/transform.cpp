// World poses are computed from the parent chain on demand: hierarchies in this
// game are shallow, and on-demand reads can never be stale.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene_object.h"

namespace sk {

static Mat4 trs(const Vec3& p, const Quat& q, const Vec3& s) {
    Mat4 m = glm::translate(Mat4(1.0f), p);
    m = m * glm::mat4_cast(q);
    return glm::scale(m, s);
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    moved();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    moved();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    moved();
}

Mat4 Transform::localToWorld() const {
    Mat4 local = trs(localPosition_, localRotation_, localScale_);
    SceneObject* p = owner_->parent();
    return p ? p->transform().localToWorld() * local : local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
    SceneObject* p = owner_->parent();
    return p ? p->transform().transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    SceneObject* p = owner_->parent();
    return p ? glm::normalize(p->transform().rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const {
    SceneObject* p = owner_->parent();
    return p ? p->transform().lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    SceneObject* par = owner_->parent();
    setLocalPosition(par ? par->transform().inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    SceneObject* par = owner_->parent();
    setLocalRotation(par ? glm::inverse(par->transform().rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

// Points go through the chain of translate-rotate-scale steps directly rather
// than through 4x4 matrices and their inverse: the wheels and the controller
// ask for several every physics step.
Vec3 Transform::transformPoint(const Vec3& p) const {
    Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * p);
    SceneObject* par = owner_->parent();
    return par ? par->transform().transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    SceneObject* par = owner_->parent();
    Vec3 inParent = par ? par->transform().inverseTransformPoint(p) : p;
    Vec3 d = glm::conjugate(localRotation_) * (inParent - localPosition_);
    // A zero scale squashes an axis; its coordinate reads as 0 rather than infinity.
    return Vec3(localScale_.x != 0 ? d.x / localScale_.x : 0, localScale_.y != 0 ? d.y / localScale_.y : 0,
                localScale_.z != 0 ? d.z / localScale_.z : 0);
}
Vec3 Transform::transformVector(const Vec3& v) const { return rotation() * (lossyScale() * v); }

void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = quatFromEuler(eulerDegrees);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = angleAxis(degrees, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
    Vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-9f) return;
    setRotation(lookRotation(d, up));
}

}  // namespace sk
