// The rigid-body, collider and material components: their settings and the
// calls that reach the world.
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "physics/world_impl.h"

namespace sk {

using phys::Body;
using phys::toBt;
using phys::toSk;

// ---- materials --------------------------------------------------------------------------

float combineFriction(float a, float b) { return std::sqrt(std::max(a, 0.0f) * std::max(b, 0.0f)); }
// The bouncier surface decides: 0.2 against 0.8 gives 0.8, where friction takes the geometric mean
// of the two. The clamp keeps the result within 0 to 1 even if a material holds a value outside
// it.
float combineBounciness(float a, float b) { return std::clamp(std::max(a, b), 0.0f, 1.0f); }

SceneObject& Collision::otherObject() const { return collider->object(); }

// ---- colliders --------------------------------------------------------------------------

Collider::~Collider() {
    // Covers a collider destroyed while the world still holds state for it; without state there is
    // nothing to take out.
    if (state_.p) state_.p->world->removeCollider(*this);
}

void Collider::onEnable() { physicsWorld(engine()).impl().addCollider(*this); }

void Collider::onDisable() {
    if (state_.p) state_.p->world->removeCollider(*this);
}

void Collider::setTrigger(bool on) {
    // An unchanged flag returns early, so the world is not told of a change that did not happen.
    if (on == isTrigger_) return;
    isTrigger_ = on;
    if (state_.p) state_.p->world->colliderChanged(*this);
}

void Collider::setMaterial(PhysicsMaterial* m) { material_ = Ref<PhysicsMaterial>(m); }

void Collider::shapeChanged() {
    if (state_.p) state_.p->world->colliderChanged(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    if (state_.p) {
        // A pending collider may not have its body yet, so the queued changes are worked off
        // first. That can alter the state, which is why it is tested again below instead of being
        // kept in a local.
        if (state_.p->pending) state_.p->world->flush(false);
        if (state_.p && state_.p->body) return state_.p->body->rigid;
        return nullptr;
    }
    // With no state in the world, the scene hierarchy answers instead.
    return hasObject() ? object().getInParent<RigidBody>() : nullptr;
}

namespace {
// One source shared by every mesh collider. As a function-local static it is built on first use,
// so setMeshSource works even when called during another file's static initialisation.
MeshCollider::MeshSource& meshSource() {
    static MeshCollider::MeshSource source;
    return source;
}
}  // namespace

// Both arrays are in place before the world is told, so a rebuild never pairs new vertices with
// old triangles. Indices are not checked here; checkFields does that.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

// An empty result means the mesh is sound, and field is then empty too; otherwise field names the
// offender. With 4 vertices, a 4 at place 5 reports "triangles[5]", since valid indices run from 0
// to 3.
std::string MeshCollider::checkFields(std::string& field) const {
    field = "triangles";
    if (triangles_.size() % 3 != 0)
        return "holds " + std::to_string(triangles_.size()) + " indices, not whole triangles of 3";
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const int v = triangles_[i];
        // The sign is tested before the cast, because a negative index would turn into a huge
        // unsigned one.
        if (v < 0 || static_cast<size_t>(v) >= vertices_.size()) {
            field = "triangles[" + std::to_string(i) + "]";
            return "index " + std::to_string(v) + " is outside the " + std::to_string(vertices_.size()) + " vertices";
        }
    }
    field.clear();
    return {};
}

void MeshCollider::setMeshSource(MeshSource source) { meshSource() = std::move(source); }

bool MeshCollider::resolveMesh(const std::string& name, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    // With no source installed this is false, and the empty source is not called.
    return meshSource() && meshSource()(name, vertices, triangles);
}

// ---- rigid bodies ---------------------------------------------------------------------------

namespace {

// The body's Bullet object when it is simulated and may be pushed.
btRigidBody* pushable(const RigidBody& r) {
    Body* b = r.state();
    if (b && b->dirty) b->world->flush(false);
    // Read again, since the flush may have changed the body's state.
    b = r.state();
    if (!b || !b->rb || !b->inWorld || r.isKinematic() || !b->dynamic()) return nullptr;
    return b->rb.get();
}

// Bullet divides forces and impulses by the mass, so the modes that ignore mass multiply by it
// first: 2 asked of a 5 kg body becomes 10, which Bullet turns back into 2.
Vec3 scaled(const Vec3& v, ForceMode mode, float mass) {
    return mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? v * mass : v;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

RigidBody::~RigidBody() {
    if (body_.p) body_.p->world->removeBody(*this);
}

void RigidBody::onEnable() { physicsWorld(engine()).impl().addBody(*this); }

void RigidBody::onDisable() {
    if (body_.p) body_.p->world->removeBody(*this);
}

void RigidBody::setMass(float kg) {
    // Bullet takes a mass of zero to mean a static body, so zero and negative values become a tiny
    // positive mass; NaN and infinity become 1.
    mass_ = std::isfinite(kg) ? std::max(kg, 1e-4f) : 1.0f;
    if (body_.p) body_.p->world->bodyChanged(*body_.p);
}

void RigidBody::setDrag(float d) {
    drag_ = std::max(d, 0.0f);
    if (body_.p) body_.p->world->bodyChanged(*body_.p);
}

void RigidBody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    if (body_.p) body_.p->world->bodyChanged(*body_.p);
}

void RigidBody::setKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    // Velocities stored before the Bullet body existed are dropped too, so none of them comes back
    // after the switch.
    pendingVelocity_ = pendingAngularVelocity_ = Vec3(0);
    Body* b = body_.p;
    if (!b) return;
    if (b->rb) {
        // Frozen where it stands, or released from rest; it is taken out of the
        // world and put back with its new kind before the next step.
        b->rb->setLinearVelocity(btVector3(0, 0, 0));
        b->rb->setAngularVelocity(btVector3(0, 0, 0));
        b->rb->clearForces();
        if (b->inWorld && b->dynamic()) {
            // Hold the pose the game sees, not a later one.
            phys::Pose p = phys::toPose(b->rb->getWorldTransform());
            // Bullet's transform sits at the centre of mass, the pose at the object's origin.
            // Upright with com (0, 1, 0), a Bullet height of 3 gives a pose height of 2.
            p.p -= p.q * b->com;
            b->pose = p;
        }
    }
    // Move targets not yet carried out belong to the old kind and are forgotten.
    b->movePos = b->moveRot = false;
    b->world->bodyChanged(*b);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    Body* b = body_.p;
    if (b && b->rb && b->dynamic()) {
        b->rb->setGravity(on ? toBt(b->world->gravity) : btVector3(0, 0, 0));
        // A sleeping body is not integrated, so without waking it would ignore the new gravity.
        b->rb->activate(true);
    }
}

void RigidBody::setInterpolation(Interpolation i) {
    interpolation_ = i;
    // Both ends of the blend start at the present pose, so no stale pose is mixed in.
    if (body_.p) body_.p->prev = body_.p->curr = body_.p->pose;
}

void RigidBody::setMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(w, 0.0f); }
void RigidBody::setMaxDepenetrationVelocity(float v) { maxDepenetrationVelocity_ = std::max(v, 0.0f); }

Vec3 RigidBody::centerOfMass() const {
    if (customCenterOfMass_) return centerOfMass_;
    Body* b = body_.p;
    if (!b) return Vec3(0);
    if (b->dirty) b->world->flush(false);
    // The body is looked up again after the flush, which computes the centre for a dirty body.
    return body_.p ? body_.p->com : Vec3(0);
}

void RigidBody::setCenterOfMass(const Vec3& local) {
    if (!finite(local)) return;
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    if (body_.p) body_.p->world->bodyChanged(*body_.p);
}

void RigidBody::resetCenterOfMass() {
    customCenterOfMass_ = false;
    if (body_.p) body_.p->world->bodyChanged(*body_.p);
}

Vec3 RigidBody::worldCenterOfMass() const {
    Body* b = body_.p;
    if (!b) return transform().transformPoint(centerOfMass());
    return position() + rotation() * centerOfMass();
}

// A transform written since the last step is where the body will be.
Vec3 RigidBody::position() const {
    Body* b = body_.p;
    return b && !b->movedByGame() ? b->pose.p : transform().position();
}
Quat RigidBody::rotation() const {
    Body* b = body_.p;
    return b && !b->movedByGame() ? b->pose.q : transform().rotation();
}

Vec3 RigidBody::velocity() const {
    Body* b = body_.p;
    if (!b || !b->rb) return isKinematic_ ? Vec3(0) : pendingVelocity_;
    return toSk(b->rb->getLinearVelocity());
}

void RigidBody::setVelocity(const Vec3& v) {
    if (isKinematic_ || !finite(v)) return;
    Body* b = body_.p;
    // Until there is a Bullet body the value waits in pendingVelocity_, where velocity() also
    // reads it back.
    if (!b || !b->rb) {
        pendingVelocity_ = v;
        return;
    }
    b->rb->setLinearVelocity(toBt(v));
    b->rb->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    Body* b = body_.p;
    if (!b || !b->rb) return isKinematic_ ? Vec3(0) : pendingAngularVelocity_;
    return toSk(b->rb->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (isKinematic_ || !finite(w)) return;
    Body* b = body_.p;
    Vec3 v = w;
    float len = glm::length(v);
    // Scaling the whole vector keeps the spin axis: with a limit of 7, (0, 14, 0) becomes (0, 7,
    // 0). It is done before the pending store, so a waiting value obeys the limit too.
    if (len > maxAngularVelocity_ && len > 0) v *= maxAngularVelocity_ / len;
    if (!b || !b->rb) {
        pendingAngularVelocity_ = v;
        return;
    }
    b->rb->setAngularVelocity(toBt(v));
    b->rb->activate(true);
}

Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
    Body* b = body_.p;
    if (!b || !b->rb) return velocity();
    // Bullet wants the offset from the centre of mass in world axes and adds spin cross offset to
    // the linear velocity: a spin of (0, 0, 2) at offset (3, 0, 0) adds (0, 6, 0).
    btVector3 rel = toBt(worldPoint) - b->rb->getCenterOfMassPosition();
    return toSk(b->rb->getVelocityInLocalPoint(rel));
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    btRigidBody* rb = pushable(*this);
    if (!rb || !finite(force)) return;
    btVector3 f = toBt(scaled(force, mode, mass_));
    // Forces gather until the next step integrates them over its time; impulses change the
    // velocity at once.
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb->applyCentralForce(f);
    else
        rb->applyCentralImpulse(f);
    rb->activate();
}

void RigidBody::addRelativeForce(const Vec3& localForce, ForceMode mode) { addForce(rotation() * localForce, mode); }

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    btRigidBody* rb = pushable(*this);
    if (!rb || !finite(force) || !finite(worldPoint)) return;
    btVector3 f = toBt(scaled(force, mode, mass_));
    // The lever arm runs from the centre of mass, so a force applied exactly there causes no
    // turning.
    btVector3 rel = toBt(worldPoint) - rb->getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb->applyForce(f, rel);
    else
        rb->applyImpulse(f, rel);
    rb->activate();
}

void RigidBody::addRelativeForceAtPosition(const Vec3& localForce, const Vec3& worldPoint, ForceMode mode) {
    addForceAtPosition(rotation() * localForce, worldPoint, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* rb = pushable(*this);
    if (!rb || !finite(torque)) return;
    btVector3 t = toBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // An angular acceleration (or velocity change) whatever the inertia.
        btMatrix3x3 inertia = rb->getInvInertiaTensorWorld().inverse();
        // Bullet later multiplies by the inverse inertia, which cancels this: 2 asked about an
        // axis of inertia 4 becomes a torque of 8 and ends as 2. Mass alone would not do, as
        // resistance to turning differs by axis.
        t = inertia * t;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb->applyTorque(t);
    else
        rb->applyTorqueImpulse(t);
    rb->activate();
}

void RigidBody::addRelativeTorque(const Vec3& localTorque, ForceMode mode) { addTorque(rotation() * localTorque, mode); }

void RigidBody::movePosition(const Vec3& p) {
    if (!finite(p)) return;
    Body* b = body_.p;
    if (!b) {
        transform().setPosition(p);
        return;
    }
    // With a body only the target is noted, and a later call replaces it. Position and rotation
    // have separate flags, so asking for one leaves the other alone.
    b->movePos = true;
    b->moveTarget.p = p;
}

void RigidBody::moveRotation(const Quat& q) {
    Body* b = body_.p;
    if (!b) {
        transform().setRotation(q);
        return;
    }
    b->moveRot = true;
    // Normalised because only a unit quaternion is a pure rotation.
    b->moveTarget.q = glm::normalize(q);
}

}  // namespace sk
