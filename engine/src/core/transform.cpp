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
    ++version_;
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    ++version_;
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

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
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
