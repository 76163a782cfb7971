// Wheel colliders: ray-cast suspension and the sprung-mass rule.
#include <algorithm>
#include <cmath>

#include "physics/world_impl.h"

namespace sk::phys {

namespace {

// Sprung masses m_i for wheels at (x_i, z_i): the smallest set (least squares)
// with sum m = M, sum m x = M cx, sum m z = M cz. With the wheels on a line (or
// fewer than three) the equations that can hold are kept; never NaN.
void solveSprung(const double* x, const double* z, int n, double M, double cx, double cz, double* out) {
    if (n <= 0) return;
    double S1 = n, Sx = 0, Sz = 0, Sxx = 0, Sxz = 0, Szz = 0;
    for (int i = 0; i < n; ++i) {
        Sx += x[i], Sz += z[i];
        Sxx += x[i] * x[i], Sxz += x[i] * z[i], Szz += z[i] * z[i];
    }
    const double bx = M * cx, bz = M * cz;
    // Full 3x3 system N y = b, N = A A^T.
    const double N[3][3] = {{S1, Sx, Sz}, {Sx, Sxx, Sxz}, {Sz, Sxz, Szz}};
    const double det = N[0][0] * (N[1][1] * N[2][2] - N[1][2] * N[2][1]) -
                       N[0][1] * (N[1][0] * N[2][2] - N[1][2] * N[2][0]) +
                       N[0][2] * (N[1][0] * N[2][1] - N[1][1] * N[2][0]);
    const double scale = std::max({1.0, Sxx, Szz});
    if (std::fabs(det) > 1e-9 * scale * scale * S1) {
        const double b[3] = {M, bx, bz};
        double y[3];
        for (int c = 0; c < 3; ++c) {
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : N[r][k];
            y[c] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                   det;
        }
        for (int i = 0; i < n; ++i) out[i] = y[0] + y[1] * x[i] + y[2] * z[i];
        return;
    }
    // Two equations along whichever axis the wheels spread on.
    const double dx = S1 * Sxx - Sx * Sx, dz = S1 * Szz - Sz * Sz;
    if (std::max(dx, dz) > 1e-9 * scale * S1) {
        const bool useX = dx >= dz;
        const double Sa = useX ? Sx : Sz, Saa = useX ? Sxx : Szz, ba = useX ? bx : bz, d = useX ? dx : dz;
        const double y0 = (M * Saa - Sa * ba) / d, y1 = (S1 * ba - Sa * M) / d;
        for (int i = 0; i < n; ++i) out[i] = y0 + y1 * (useX ? x[i] : z[i]);
        return;
    }
    for (int i = 0; i < n; ++i) out[i] = M / n;
}

constexpr int kMaxWheels = 64;

float gravityMagnitude(const WorldImpl& w) { return glm::length(w.gravity); }

}  // namespace

void WorldImpl::addWheel(WheelCollider& wc) {
    if (wc.state_.p) return;
    auto w = std::make_unique<WheelState>();
    w->world = this;
    w->wheel = &wc;
    wc.state_.p = w.get();
    wheels.push_back(std::move(w));
    pendingWork = true;
}

void WorldImpl::removeWheel(WheelCollider& wc) {
    WheelState* w = wc.state_.p;
    if (!w) return;
    unhomeWheel(*w);
    w->wheel = nullptr;
    wc.state_.p = nullptr;
    pendingWork = true;
    disposePending = true;
}

void WorldImpl::homeWheel(WheelState& w) {
    if (w.body) unhomeWheel(w);
    Body* b = findOwnerBody(w.wheel->object());
    w.pending = false;
    w.hasCast = false;
    w.grounded = false;
    if (!b || !b->rigid) return;
    w.body = b;
    w.localKnown = false;
    if (!b->ground) {
        b->ground = std::make_unique<WheelGround>();
        b->ground->triangles.reserve(WheelGround::kMaxTriangles);
        b->ground->solids.reserve(WheelGround::kMaxSolids);
    }
    b->ground->valid = false;
    b->wheels.push_back(&w);
    b->sprungKnown = false;
    b->dirty = true;  // it must not sleep on its springs
}

void WorldImpl::unhomeWheel(WheelState& w) {
    if (w.body) {
        auto& v = w.body->wheels;
        v.erase(std::remove(v.begin(), v.end(), &w), v.end());
        w.body->sprungKnown = false;
    }
    w.body = nullptr;
    w.grounded = false;
    w.force = 0;
    w.hasCast = false;
    w.localKnown = false;
    w.frameKnown = false;
}

void WorldImpl::solveSprungMasses(Body& b) {
    const int n = static_cast<int>(std::min<size_t>(b.wheels.size(), kMaxWheels));
    if (n == 0 || !b.rigid) return;
    const float mass = std::max(b.rigid->mass(), 0.0f);
    if (b.sprungKnown && b.sprungFor == mass && b.sprungCom == b.com) return;
    double x[kMaxWheels] = {}, z[kMaxWheels] = {}, m[kMaxWheels] = {};
    for (int i = 0; i < n; ++i) {
        const Vec3& local = b.wheels[static_cast<size_t>(i)]->localCentre;
        x[i] = local.x;
        z[i] = local.z;
    }
    solveSprung(x, z, n, mass, b.com.x, b.com.z, m);
    for (int i = 0; i < n; ++i) {
        float v = static_cast<float>(m[i]);
        b.wheels[static_cast<size_t>(i)]->derivedSprung = std::isfinite(v) ? v : 0.0f;
    }
    b.sprungKnown = true;
    b.sprungFor = mass;
    b.sprungCom = b.com;
}

// The wheel's ray from its frame: for a wheel on a body, the body's pose and
// the wheel's placement on it (taken again only when a transform between them
// changed), so that no transform chain is walked per step.
static void placeWheelRay(WheelState& w) {
    const WheelCollider& wc = *w.wheel;
    const Transform& t = wc.object().transform();
    if (Body* b = w.body) {
        const uint32_t sig = chainSignature(wc.object(), b->owner);
        if (!w.localKnown || sig != w.localSig || b->ownerScale != w.ownerScale || wc.center() != w.localCentreOf) {
            const Transform& ot = b->owner->transform();
            const Quat inv = glm::conjugate(ot.rotation());
            const Quat q = t.rotation();
            w.localRot = glm::normalize(inv * q);
            w.localPos = inv * (t.position() - ot.position());
            w.scale = t.lossyScale();
            w.localCentre = w.localPos + w.localRot * (w.scale * wc.center());
            w.localCentreOf = wc.center();
            w.ownerScale = b->ownerScale;
            w.localSig = sig;
            w.localKnown = true;
            b->sprungKnown = false;
        }
        w.frameRot = glm::normalize(b->pose.q * w.localRot);
        w.framePos = b->pose.p + b->pose.q * w.localPos;
        w.frameSig = b->sig;
        w.frameKnown = true;
        w.up = w.frameRot * Vec3(0, 1, 0);
        w.origin = b->pose.p + b->pose.q * w.localCentre;
    } else {
        w.frameRot = t.rotation();
        w.framePos = t.position();
        w.scale = t.lossyScale();
        w.frameKnown = false;
        w.up = w.frameRot * Vec3(0, 1, 0);
        w.origin = t.transformPoint(wc.center());
    }
    w.rayDir = -w.up;
    w.rayLength = std::max(wc.suspensionDistance(), 0.0f) + std::max(wc.radius(), 0.0f);
}

void WorldImpl::castWheel(WheelState& w) {
    w.hasCast = true;
    RaycastHit h;
    ColliderState* hs = nullptr;
    const bool found =
        w.rayLength > 0 && raycast(w.origin, w.rayDir, w.rayLength, kDefaultRaycastLayers, w.body, h, &hs);
    wheelContact(w, found ? &h : nullptr, hs);
}

void WorldImpl::wheelContact(WheelState& w, const RaycastHit* hp, ColliderState* hs) {
    const WheelCollider& wc = *w.wheel;
    w.hasCast = true;
    w.groundMoves = false;
    if (!hp) {
        w.grounded = false;
        w.force = 0;
        return;
    }
    w.groundMoves = !hs || !hs->body || hs->body->motion != Body::Motion::Static;
    const RaycastHit& h = *hp;
    const float d = std::max(wc.suspensionDistance(), 0.0f);
    const float compression = std::max(w.rayLength - h.distance, 0.0f);
    Vec3 vBody(0), vGround(0);
    if (w.body && w.body->rb) {
        btVector3 rel = toBt(w.origin) - w.body->rb->getCenterOfMassPosition();
        vBody = toSk(w.body->rb->getVelocityInLocalPoint(rel));
    }
    if (hs && hs->body && hs->body->rb && hs->body->motion != Body::Motion::Static) {
        hs->body->settleVelocity();
        btVector3 rel = toBt(h.point) - hs->body->rb->getCenterOfMassPosition();
        vGround = toSk(hs->body->rb->getVelocityInLocalPoint(rel));
    }
    const float compressionSpeed = -glm::dot(vBody - vGround, w.up);
    const JointSpring& sp = wc.suspensionSpring();
    const float sprung = wc.hasSprungMassSet() ? wc.sprungMass() : w.derivedSprung;
    float force = sprung * gravityMagnitude(*this) + sp.spring * (compression - sp.targetPosition * d) +
                  sp.damper * compressionSpeed;
    if (!std::isfinite(force) || force < 0) force = 0;

    Quat steered = angleAxis(wc.steerAngle(), w.up) * w.frameRot;
    Vec3 heading = steered * Vec3(0, 0, 1);
    Vec3 n = h.normal;
    Vec3 side = glm::cross(n, heading);
    float sl = glm::length(side);
    side = sl > 1e-6f ? side / sl : steered * Vec3(1, 0, 0);
    w.hit.point = h.point;
    w.hit.normal = n;
    w.hit.sidewaysDir = side;
    w.hit.forwardDir = glm::normalize(glm::cross(side, n));
    w.hit.force = force;
    w.hit.forwardSlip = 0;
    w.hit.sidewaysSlip = 0;
    w.hit.collider = h.collider;
    w.grounded = true;
    w.force = force;
}

namespace {

void castKeyOf(const WheelState& w, float* key) {
    const WheelCollider& wc = *w.wheel;
    const JointSpring& sp = wc.suspensionSpring();
    const Vec3 c = wc.center();
    const float k[9] = {c.x, c.y, c.z, wc.radius(), wc.suspensionDistance(), sp.spring, sp.damper, sp.targetPosition,
                        wc.steerAngle()};
    std::copy(k, k + 9, key);
}

// A kinematic body that has not moved since its wheels were cast, on ground
// that does not move, with the same wheel settings: the contacts stand (a
// frozen bus costs no rays).
bool parked(const Body& b) {
    if (b.motion != Body::Motion::Kinematic || !b.wheelsCast || b.sig != b.wheelSig || b.jumped) return false;
    if (b.wheelEpoch != b.world->colliderEpoch) return false;  // colliders came, went or changed
    if (b.sig != chainSignature(*b.owner)) return false;
    for (const WheelState* w : b.wheels) {
        if (!w->hasCast || w->groundMoves || !w->localKnown) return false;
        if (chainSignature(w->wheel->object(), b.owner) != w->localSig) return false;
        if (!w->wheel->hasSprungMassSet() &&
            (!b.sprungKnown || b.sprungFor != std::max(b.rigid->mass(), 0.0f) || b.sprungCom != b.com))
            return false;
        float key[9];
        castKeyOf(*w, key);
        if (!std::equal(key, key + 9, w->castKey)) return false;
    }
    return true;
}

}  // namespace

void WorldImpl::castWheels() {
    refreshBodyLists();
    for (Body* bp : movingBodies) {
        Body& b = *bp;
        if (b.disposed || b.wheels.empty() || parked(b)) continue;
        for (WheelState* w : b.wheels) placeWheelRay(*w);
        solveSprungMasses(b);
        castWheelBatch(b);
        b.wheelsCast = b.motion == Body::Motion::Kinematic;
        if (!b.wheelsCast) continue;
        for (WheelState* w : b.wheels) castKeyOf(*w, w->castKey);
        b.wheelSig = b.sig;
        b.wheelEpoch = colliderEpoch;
    }
    for (auto& wp : wheels)
        if (wp->wheel && !wp->pending && !wp->body) {
            placeWheelRay(*wp);
            castWheel(*wp);
        }
}

void WorldImpl::applyWheelForces() {
    for (auto& wp : wheels) {
        WheelState& w = *wp;
        if (!w.wheel || w.pending) continue;
        if (!w.hasCast || (w.body && w.body->jumped)) {
            // First step, or the body jumped since the last cast: cast from
            // here. The shares of the sprung mass depend on where every wheel
            // of the body stands, so all of them are placed first.
            if (w.body) {
                for (WheelState* other : w.body->wheels)
                    if (other->wheel && !other->pending) placeWheelRay(*other);
                solveSprungMasses(*w.body);
            } else {
                placeWheelRay(w);
            }
            castWheel(w);
        }
        if (!w.grounded || w.force <= 0 || !w.body || !w.body->dynamic() || !w.body->inWorld) continue;
        // The spring acts along the wheel's travel, but the wheel hands on to
        // its body what the ground gives it: a push along the contact normal
        // (the linkage takes the part across the travel). Pushing along the
        // wheel's up instead leaves a pitched or rolled body a share of its
        // weight as a horizontal force that nothing answers, and a bus at rest
        // creeps. Grip in the contact plane is the vehicle's to add.
        const Vec3 n = glm::dot(w.hit.normal, w.hit.normal) > 0.5f ? w.hit.normal : w.up;
        btVector3 f = toBt(n * w.force);
        btRigidBody& rb = *w.body->rb;
        rb.applyForce(f, toBt(w.hit.point) - rb.getCenterOfMassPosition());
        Collider* ground = w.hit.collider.get();
        ColliderState* gs = ground ? ground->state() : nullptr;
        if (gs && gs->body && gs->body != w.body && gs->body->dynamic() && gs->body->inWorld) {
            btRigidBody& g = *gs->body->rb;
            g.applyForce(-f, toBt(w.hit.point) - g.getCenterOfMassPosition());
            g.activate();
        }
    }
    for (Body* b : movingBodies) b->jumped = false;
}

}  // namespace sk::phys

// ---- the component ---------------------------------------------------------------------------

namespace sk {

using phys::WorldImpl;

WheelCollider::~WheelCollider() {
    if (state_.p) state_.p->world->removeWheel(*this);
}

void WheelCollider::onEnable() { physicsWorld(engine()).impl().addWheel(*this); }

void WheelCollider::onDisable() {
    if (state_.p) state_.p->world->removeWheel(*this);
}

float WheelCollider::sprungMass() const {
    if (sprungMassSet_ >= 0) return sprungMassSet_;
    phys::WheelState* w = state_.p;
    if (w && (w->pending || (w->body && w->body->dirty))) {
        w->world->flush(false);
        w = state_.p;
        if (w && w->body) {
            // Every wheel of the body, not just this one: the shares depend on all.
            for (phys::WheelState* other : w->body->wheels)
                if (other->wheel && !other->pending) phys::placeWheelRay(*other);
            w->world->solveSprungMasses(*w->body);
        }
    }
    if (w) return w->body ? w->derivedSprung : 0.0f;
    // Not in the world yet (its vehicle may ask while the bus is being switched
    // on): derive it from the wheels in the scene as they stand.
    RigidBody* rb = hasObject() ? object().getInParent<RigidBody>() : nullptr;
    if (!rb) return 0.0f;
    std::vector<WheelCollider*> all = rb->object().getAllInChildren<WheelCollider>(true);
    const int n = static_cast<int>(std::min<size_t>(all.size(), phys::kMaxWheels));
    double x[phys::kMaxWheels], z[phys::kMaxWheels], m[phys::kMaxWheels];
    int self = -1;
    const Transform& bt = rb->object().transform();
    for (int i = 0; i < n; ++i) {
        Vec3 local = glm::conjugate(bt.rotation()) *
                     (all[static_cast<size_t>(i)]->object().transform().transformPoint(all[static_cast<size_t>(i)]->center()) -
                      bt.position());
        x[i] = local.x;
        z[i] = local.z;
        if (all[static_cast<size_t>(i)] == this) self = i;
    }
    if (self < 0) return 0.0f;
    Vec3 com = rb->centerOfMass();
    phys::solveSprung(x, z, n, rb->mass(), com.x, com.z, m);
    float v = static_cast<float>(m[self]);
    return std::isfinite(v) ? v : 0.0f;
}

void WheelCollider::setSprungMass(float kg) { sprungMassSet_ = kg < 0 ? -1.0f : kg; }

void WheelCollider::configureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    substepThreshold_ = speedThreshold;
    substepsBelow_ = stepsBelow;
    substepsAbove_ = stepsAbove;
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!state_.p || !state_.p->grounded) return false;
    hit = state_.p->hit;
    return true;
}

bool WheelCollider::isGrounded() const { return state_.p && state_.p->grounded; }
Vec3 WheelCollider::lastRayOrigin() const { return state_.p ? state_.p->origin : Vec3(0); }
Vec3 WheelCollider::lastRayDirection() const { return state_.p ? state_.p->rayDir : Vec3(0, -1, 0); }
float WheelCollider::lastRayLength() const { return state_.p ? state_.p->rayLength : 0.0f; }

bool WheelCollider::placedFrame(Vec3& position, Quat& rotation, Vec3& scale) const {
    const phys::WheelState* w = state_.p;
    if (!w || !w->frameKnown || !w->body || w->body->disposed) return false;
    const phys::Body& b = *w->body;
    if (phys::chainSignature(*b.owner) != w->frameSig || phys::chainSignature(object(), b.owner) != w->localSig)
        return false;
    position = w->framePos;
    rotation = w->frameRot;
    scale = w->scale;
    return true;
}

RigidBody* WheelCollider::attachedRigidbody() const {
    if (state_.p && state_.p->body) return state_.p->body->rigid;
    return hasObject() ? object().getInParent<RigidBody>() : nullptr;
}

}  // namespace sk
