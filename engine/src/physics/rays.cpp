// Ray casts. Bullet finds the candidates; boxes, spheres and capsules are then
// hit exactly (Bullet's convex casts stop at the collision margin, centimetres
// short of a box face), and a ray that starts inside one of them passes
// through it. Triangle meshes are hit from their front side only.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "physics/ray_tests.h"

namespace sk::phys {

namespace {

// Ray from p along d (t in [0, 1]) against an axis-aligned box of half extents h.
bool rayBox(const btVector3& p, const btVector3& d, const Vec3& h, btScalar& t, btVector3& n) {
    // A start inside the box or on its surface counts as a miss, so the ray passes through.
    if (std::fabs(p.x()) <= h.x && std::fabs(p.y()) <= h.y && std::fabs(p.z()) <= h.z) return false;
    btScalar tmin = 0, tmax = 1;
    int axis = -1;
    btScalar sign = 1;
    // Each axis narrows the stretch of t that lies between its two faces; the last axis to raise
    // tmin is the face entered. With h = 1, p = (-3, 0, 0) and d = (4, 0, 0), x gives t1 = 0.5 and
    // t2 = 1, so t = 0.5 and the normal is -x.
    for (int i = 0; i < 3; ++i) {
        const btScalar hi = h[i];
        // Parallel to these faces: dividing would blow up, and the ray misses unless it already
        // runs between them.
        if (std::fabs(d[i]) < 1e-12f) {
            if (p[i] < -hi || p[i] > hi) return false;
            continue;
        }
        btScalar t1 = (-hi - p[i]) / d[i];
        btScalar t2 = (hi - p[i]) / d[i];
        btScalar s = -1;
        // After the swap t1 belongs to the positive face, so the normal's sign turns with it.
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tmin) tmin = t1, axis = i, sign = s;
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

// Smallest t in [0, 1] where |p + t d - c| = r, from outside.
bool raySphere(const btVector3& p, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    btVector3 m = p - c;
    // Solves a t^2 + 2 b t + cc = 0 for its nearer root. From (-3, 0, 0) along (4, 0, 0) at a unit
    // sphere in the origin: a = 16, b = -12, cc = 8, disc = 16, t = (12 - 4) / 16 = 0.5.
    btScalar a = d.dot(d);
    btScalar b = m.dot(d);
    btScalar cc = m.dot(m) - r * r;
    if (cc <= 0 || a <= 0) return false;
    btScalar disc = b * b - a * cc;
    if (disc < 0) return false;
    btScalar root = (-b - std::sqrt(disc)) / a;
    if (root < 0 || root > 1) return false;
    t = root;
    return true;
}

// Takes the nearest hit among the cylinder wall and the two end spheres. The capsule is centred on
// the origin, and hh is half the length of its straight part.
bool rayCapsule(const btVector3& p, const btVector3& d, int axis, btScalar r, btScalar hh, btScalar& t, btVector3& n) {
    // Inside: distance to the segment within the radius.
    btVector3 q(0, 0, 0);
    q[axis] = std::clamp(p[axis], -hh, hh);
    if ((p - q).length2() <= r * r) return false;
    bool found = false;
    // Beyond the valid range of t, so the first hit replaces it.
    btScalar best = 2;
    // The straight part: an infinite cylinder, cut to the segment.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // Only the components across the axis count for the wall. A ray along the axis has a near zero
    // and can hit only the ends.
    btScalar a = d[u] * d[u] + d[v] * d[v];
    if (a > 1e-12f) {
        btScalar b = p[u] * d[u] + p[v] * d[v];
        btScalar c = p[u] * p[u] + p[v] * p[v] - r * r;
        btScalar disc = b * b - a * c;
        if (disc >= 0) {
            btScalar root = (-b - std::sqrt(disc)) / a;
            // A wall hit past either end is dropped; the end spheres decide there.
            btScalar along = p[axis] + root * d[axis];
            if (root >= 0 && root <= 1 && along >= -hh && along <= hh) {
                best = root;
                found = true;
                n = p + d * root;
                // Without its axial part the normal points straight out from the axis.
                n[axis] = 0;
            }
        }
    }
    for (btScalar end : {-hh, hh}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        btScalar ts;
        if (raySphere(p, d, c, r, ts) && ts < best) {
            best = ts;
            found = true;
            n = p + d * ts - c;
        }
    }
    if (!found) return false;
    t = best;
    n.normalize();
    return true;
}

// Keeps the nearest accepted hit of one cast. The caller sets the ends and filters before rayTest
// and reads best, normal and m_closestHitFraction after it.
struct RayCallback final : public btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    uint32_t mask = kDefaultRaycastLayers;
    const Body* ignore = nullptr;
    const SceneObject* ignoreTree = nullptr;
    ColliderState* best = nullptr;
    btVector3 normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Proxy* p = proxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!p || !p->body || p->kind == ProxyKind::Trigger) return false;
        if (ignore && p->body == ignore) return false;
        // A proxy without a single collider may mix layers, so its colliders are tested one by one
        // in addSingleResult.
        if (p->single && !inMask(*p->single, mask)) return false;
        // A body's colliders sit on its owner or below it.
        if (ignoreTree && p->kind == ProxyKind::Solid && p->body->owner->isChildOf(*ignoreTree)) return false;
        return true;
    }

    // Returning m_closestHitFraction unchanged rejects the candidate and lets the cast go on at
    // the same reach.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        const Proxy* p = proxyOf(obj);
        ColliderState* s = nullptr;
        // For a compound, Bullet passes the child's index as m_triangleIndex. For a single
        // collider that field can be a real triangle number, so -1 is passed instead.
        if (p) s = colliderOf(p, p->single ? -1 : (r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1));
        if (!s || !inMask(*s, mask)) return m_closestHitFraction;
        if (ignoreTree && s->collider->object().isChildOf(*ignoreTree)) return m_closestHitFraction;
        btScalar t = r.m_hitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (s->kind != ColliderShape::Mesh) {
            btTransform at = obj->getWorldTransform();
            // A compound child is placed relative to its body, so its own transform is applied on
            // top.
            if (p->kind == ProxyKind::Solid && p->body->compound && s->childIndex >= 0)
                at = at * p->body->compound->getChildTransform(s->childIndex);
            if (!exactHit(*s, at, from, to, t, n)) return m_closestHitFraction;
        }
        // The exact hit can lie farther along than Bullet's, so it is compared again with the best
        // so far. On a tie the earlier hit stays.
        if (t >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = t;
        m_collisionObject = obj;
        best = s;
        normal = n.length2() > 0 ? n.normalized() : btVector3(0, 1, 0);
        return t;
    }
};

}  // namespace

// The exact hit of the segment from -> to on a primitive placed at `at`.
bool exactHit(const ColliderState& s, const btTransform& at, const btVector3& from, const btVector3& to, btScalar& t,
              btVector3& normal) {
    return exactHitIn(s, at.inverse(), at.getBasis(), from, to, t, normal);
}

// Works in the collider's frame, where the shape is centred on the origin. A rigid transform keeps
// proportions along the segment, so t holds in the world as it is and only the normal is rotated
// back. On false, t and normal are left untouched.
bool exactHitIn(const ColliderState& s, const btTransform& inv, const btMatrix3x3& basis, const btVector3& from,
                const btVector3& to, btScalar& t, btVector3& normal) {
    btVector3 p = inv * from;
    btVector3 d = inv * to - p;
    btVector3 n(0, 1, 0);
    switch (s.kind) {
        case ColliderShape::Box:
            if (!rayBox(p, d, s.halfExtents, t, n)) return false;
            break;
        case ColliderShape::Sphere:
            if (!raySphere(p, d, btVector3(0, 0, 0), s.radius, t)) return false;
            n = (p + d * t).normalized();
            break;
        case ColliderShape::Capsule:
            if (!rayCapsule(p, d, s.axis, s.radius, s.halfHeight, t, n)) return false;
            break;
        // For meshes addSingleResult keeps the hit Bullet reported.
        case ColliderShape::Mesh: return false;
    }
    normal = basis * n;
    return true;
}

bool inMask(const ColliderState& s, uint32_t mask) {
    return s.collider && ((mask >> (s.collider->object().layer() & 31)) & 1u);
}

bool WorldImpl::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, const Body* ignore,
                        RaycastHit& hit, ColliderState** hitState, const SceneObject* ignoreTree) {
    float len = glm::length(dir);
    // Written as negations so that NaN fails too. An infinite maxDistance passes and is capped
    // below, which keeps the far end finite.
    if (!(len > 1e-9f) || !(maxDistance > 0) || !std::isfinite(len)) return false;
    maxDistance = std::min(maxDistance, 1e6f);
    Vec3 u = dir / len;
    RayCallback cb;
    cb.from = toBt(origin);
    cb.to = toBt(origin + u * maxDistance);
    cb.mask = mask;
    cb.ignore = ignore;
    cb.ignoreTree = ignoreTree;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    world->rayTest(cb.from, cb.to, cb);
    if (!cb.best) return false;
    float t = cb.m_closestHitFraction;
    // t is a fraction of the capped length: t = 0.2 over 50 units gives a distance of 10.
    hit.distance = t * maxDistance;
    hit.point = origin + u * hit.distance;
    hit.normal = toSk(cb.normal);
    hit.collider = Ref<Collider>(cb.best->collider);
    if (hitState) *hitState = cb.best;
    return true;
}

}  // namespace sk::phys

namespace sk {

// Looks the body up at the time of the call, and gives null when the reference yields no collider.
RigidBody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace sk
