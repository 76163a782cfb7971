// The wheels' ground rays, all of one body's at once: one broadphase query
// over the box that holds every ray, one walk of each mesh's tree over that
// box, then the exact tests of each ray against what was found. The hits are
// those of the single ray cast (rays.cpp): the same filtering (default
// layers, no volumes, never the wheels' own body), the same exact tests on
// boxes, spheres and capsules, and on meshes the same triangle test as
// Bullet's ray cast (front sides only).
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include "physics/ray_tests.h"

namespace sk::phys {

namespace {

constexpr int kMaxBatch = 16;       // wheels per body cast together
constexpr int kMaxCandidates = 32;  // objects found by one query

struct Ray {
    btVector3 from, to;
    btVector3 lo, hi;  // its box
    btScalar t = 1;    // closest hit so far, as a fraction of from -> to
    btVector3 normal{0, 1, 0};
    ColliderState* best = nullptr;
};

void boxOf(Ray& r) {
    r.lo = r.from;
    r.lo.setMin(r.to);
    r.hi = r.from;
    r.hi.setMax(r.to);
}

struct Candidates final : public btBroadphaseAabbCallback {
    const Body* self = nullptr;
    btCollisionObject* found[kMaxCandidates];
    int count = 0;
    bool overflow = false;

    bool process(const btBroadphaseProxy* proxy) override {
        if (proxy->m_collisionFilterGroup & (kGroupTriggerStatic | kGroupTriggerMoving)) return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const Proxy* p = proxyOf(o);
        if (!p || !p->body || p->kind == ProxyKind::Trigger || p->body == self) return true;
        if (p->single && !inMask(*p->single, kDefaultRaycastLayers)) return true;
        if (count == kMaxCandidates) {
            overflow = true;
            return false;
        }
        found[count++] = o;
        return true;
    }
};

// Every triangle under the box against every ray over it, in the mesh's frame.
struct MeshRays final : public btTriangleCallback {
    Ray* rays = nullptr;  // from and to in the mesh's frame
    int count = 0;
    bool hit[kMaxBatch] = {};

    void processTriangle(btVector3* v, int, int) override {
        btVector3 lo = v[0], hi = v[0];
        lo.setMin(v[1]);
        lo.setMin(v[2]);
        hi.setMax(v[1]);
        hi.setMax(v[2]);
        const btVector3 v10 = v[1] - v[0];
        const btVector3 v20 = v[2] - v[0];
        btVector3 normal = v10.cross(v20);
        const btScalar dist = v[0].dot(normal);
        const btScalar tolerance = normal.length2() * btScalar(-0.0001);
        for (int i = 0; i < count; ++i) {
            Ray& r = rays[i];
            if (r.lo.x() > hi.x() || r.hi.x() < lo.x() || r.lo.z() > hi.z() || r.hi.z() < lo.z() ||
                r.lo.y() > hi.y() || r.hi.y() < lo.y())
                continue;
            // As Bullet's triangle ray test, back faces left out.
            const btScalar da = normal.dot(r.from) - dist;
            const btScalar db = normal.dot(r.to) - dist;
            if (da * db >= 0 || da <= 0) continue;
            const btScalar t = da / (da - db);
            if (!(t < r.t)) continue;
            btVector3 point;
            point.setInterpolate3(r.from, r.to, t);
            const btVector3 p0 = v[0] - point, p1 = v[1] - point, p2 = v[2] - point;
            if (p0.cross(p1).dot(normal) < tolerance) continue;
            if (p1.cross(p2).dot(normal) < tolerance) continue;
            if (p2.cross(p0).dot(normal) < tolerance) continue;
            r.t = t;
            r.normal = normal.normalized();
            hit[i] = true;
        }
    }
};

}  // namespace

void WorldImpl::castWheelBatch(Body& b) {
    const int n = static_cast<int>(b.wheels.size());
    if (n > kMaxBatch) {
        for (WheelState* w : b.wheels) castWheel(*w);
        return;
    }
    Ray rays[kMaxBatch];
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    int cast = 0;
    for (int i = 0; i < n; ++i) {
        const WheelState& w = *b.wheels[static_cast<size_t>(i)];
        Ray& r = rays[i];
        if (!(w.rayLength > 0)) continue;
        // As the single cast places it: along the unit direction.
        r.from = toBt(w.origin);
        r.to = toBt(w.origin + w.rayDir / glm::length(w.rayDir) * w.rayLength);
        boxOf(r);
        lo.setMin(r.lo);
        hi.setMax(r.hi);
        ++cast;
    }
    if (cast > 0) {
        Candidates found;
        found.self = &b;
        broadphase->aabbTest(lo, hi, found);
        if (found.overflow) {
            for (WheelState* w : b.wheels) castWheel(*w);
            return;
        }
        for (int c = 0; c < found.count; ++c) {
            btCollisionObject* o = found.found[c];
            const Proxy* p = proxyOf(o);
            const btTransform& at = o->getWorldTransform();
            if (p->kind == ProxyKind::Mesh) {
                if (o->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;
                const btTransform inv = at.inverse();
                Ray local[kMaxBatch];
                btVector3 llo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lhi = -llo;
                int m = 0;
                int index[kMaxBatch];
                for (int i = 0; i < n; ++i) {
                    if (!(b.wheels[static_cast<size_t>(i)]->rayLength > 0)) continue;
                    Ray& l = local[m];
                    l.from = inv * rays[i].from;
                    l.to = inv * rays[i].to;
                    l.t = rays[i].t;
                    boxOf(l);
                    llo.setMin(l.lo);
                    lhi.setMax(l.hi);
                    index[m++] = i;
                }
                MeshRays cb;
                cb.rays = local;
                cb.count = m;
                static_cast<btConcaveShape*>(o->getCollisionShape())->processAllTriangles(&cb, llo, lhi);
                for (int k = 0; k < m; ++k) {
                    if (!cb.hit[k]) continue;
                    Ray& r = rays[index[k]];
                    r.t = local[k].t;
                    r.normal = (at.getBasis() * local[k].normal).normalized();
                    r.best = p->single;
                }
                continue;
            }
            // A body's solids: its compound's children, or its one shape.
            const Body& other = *p->body;
            for (ColliderState* s : other.solids) {
                if (!inMask(*s, kDefaultRaycastLayers)) continue;
                btTransform sat = at;
                if (other.compound) {
                    if (s->childIndex < 0) continue;
                    sat = at * other.compound->getChildTransform(s->childIndex);
                } else if (other.solids.size() != 1) {
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    if (!(b.wheels[static_cast<size_t>(i)]->rayLength > 0)) continue;
                    Ray& r = rays[i];
                    btScalar t = 1;
                    btVector3 normal(0, 1, 0);
                    if (!exactHit(*s, sat, r.from, r.to, t, normal) || t >= r.t) continue;
                    r.t = t;
                    r.normal = normal.length2() > 0 ? normal.normalized() : btVector3(0, 1, 0);
                    r.best = s;
                }
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        WheelState& w = *b.wheels[static_cast<size_t>(i)];
        const Ray& r = rays[i];
        if (!(w.rayLength > 0) || !r.best || !r.best->collider) {
            wheelContact(w, nullptr, nullptr);
            continue;
        }
        RaycastHit h;
        h.distance = r.t * w.rayLength;
        h.point = w.origin + w.rayDir / glm::length(w.rayDir) * h.distance;
        h.normal = toSk(r.normal);
        h.collider = Ref<Collider>(r.best->collider);
        wheelContact(w, &h, r.best);
    }
}

}  // namespace sk::phys
