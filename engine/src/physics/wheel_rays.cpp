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

// A ray in a mesh's frame (no defaults: arrays of them are filled per use).
struct LocalRay {
    btVector3 from, to;
    btVector3 lo, hi;
    btScalar t;
    btVector3 normal;
};

template <class R>
void boxOf(R& r) {
    r.lo = r.from;
    r.lo.setMin(r.to);
    r.hi = r.from;
    r.hi.setMax(r.to);
}

// A broadphase entry a wheel can stand on: a solid of another body (trigger
// volumes are never ground), its proxy, or null.
inline const Proxy* groundProxy(const btBroadphaseProxy* proxy, const Body* self, btCollisionObject*& object) {
    if (proxy->m_collisionFilterGroup & (kGroupTriggerStatic | kGroupTriggerMoving)) return nullptr;
    object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    const Proxy* p = proxyOf(object);
    if (!p || !p->body || p->kind == ProxyKind::Trigger || p->body == self) return nullptr;
    return p;
}

struct Candidates final : public btBroadphaseAabbCallback {
    const Body* self = nullptr;
    btCollisionObject* found[kMaxCandidates];
    int count = 0;
    bool overflow = false;

    bool process(const btBroadphaseProxy* proxy) override {
        btCollisionObject* o = nullptr;
        const Proxy* p = groundProxy(proxy, self, o);
        if (!p || (p->single && !inMask(*p->single, kDefaultRaycastLayers))) return true;
        if (count == kMaxCandidates) {
            overflow = true;
            return false;
        }
        found[count++] = o;
        return true;
    }
};

// One triangle against every ray over it, in the mesh's frame.
template <class R>
inline void testTriangle(const btVector3* v, const btVector3& lo, const btVector3& hi, R* rays, int count,
                         bool* hit) {
    const btVector3 v10 = v[1] - v[0];
    const btVector3 v20 = v[2] - v[0];
    btVector3 normal = v10.cross(v20);
    const btScalar dist = v[0].dot(normal);
    const btScalar tolerance = normal.length2() * btScalar(-0.0001);
    for (int i = 0; i < count; ++i) {
        R& r = rays[i];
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

void boundsOf(const btVector3* v, btVector3& lo, btVector3& hi) {
    lo = v[0], hi = v[0];
    lo.setMin(v[1]);
    lo.setMin(v[2]);
    hi.setMax(v[1]);
    hi.setMax(v[2]);
}

// Every triangle under the box against every ray over it, in the mesh's frame.
struct MeshRays final : public btTriangleCallback {
    Ray* rays = nullptr;  // from and to in the mesh's frame
    int count = 0;
    bool hit[kMaxBatch] = {};

    void processTriangle(btVector3* v, int, int) override {
        btVector3 lo, hi;
        boundsOf(v, lo, hi);
        testTriangle(v, lo, hi, rays, count, hit);
    }
};

// The triangles of a mesh under a box, kept for later steps.
struct MeshGather final : public btTriangleCallback {
    std::vector<GroundTriangle>* out = nullptr;
    bool overflow = false;

    void processTriangle(btVector3* v, int, int) override {
        if (out->size() == out->capacity()) {
            overflow = true;
            return;
        }
        GroundTriangle t;
        t.v[0] = v[0], t.v[1] = v[1], t.v[2] = v[2];
        boundsOf(v, t.lo, t.hi);
        out->push_back(t);
    }
};

// The fixed objects a query finds (in the broadphase's order), and the
// moving ones apart.
struct GroundQuery final : public btBroadphaseAabbCallback {
    const Body* self = nullptr;
    btCollisionObject* found[WheelGround::kMaxFixed];
    int count = 0;
    bool overflow = false;

    bool process(const btBroadphaseProxy* proxy) override {
        btCollisionObject* o = nullptr;
        const Proxy* p = groundProxy(proxy, self, o);
        if (!p || p->body->motion != Body::Motion::Static) return true;
        if (count == WheelGround::kMaxFixed) {
            overflow = true;
            return false;
        }
        found[count++] = o;
        return true;
    }
};

// Margins around the rays' box, from the first choice down to the smallest
// tried when a box holds more than the cache takes.
constexpr btScalar kGroundMargins[] = {3.0f, 1.5f, 0.75f};
constexpr int kGroundLevels = 3;

// A box holding the given one, in the frame of `inv`.
void boxIn(const btTransform& inv, const btVector3& lo, const btVector3& hi, btVector3& llo, btVector3& lhi) {
    llo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    lhi = -llo;
    for (int c = 0; c < 8; ++c) {
        const btVector3 p = inv * btVector3(c & 1 ? hi.x() : lo.x(), c & 2 ? hi.y() : lo.y(), c & 4 ? hi.z() : lo.z());
        llo.setMin(p);
        lhi.setMax(p);
    }
    const btVector3 slack(btScalar(1e-3), btScalar(1e-3), btScalar(1e-3));
    llo -= slack;
    lhi += slack;
}

}  // namespace

namespace {

// The rays' hits on a mesh object, its triangles taken from its tree over the
// rays' box or, when given, from the cached ones.
void meshHits(const btCollisionObject& o, const Proxy& p, Ray* rays, const bool* active, int n) {
    const btTransform& at = o.getWorldTransform();
    const btTransform inv = at.inverse();
    Ray local[kMaxBatch];
    btVector3 llo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lhi = -llo;
    int m = 0;
    int index[kMaxBatch];
    for (int i = 0; i < n; ++i) {
        if (!active[i]) continue;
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
    static_cast<const btConcaveShape*>(o.getCollisionShape())->processAllTriangles(&cb, llo, lhi);
    for (int k = 0; k < m; ++k) {
        if (!cb.hit[k]) continue;
        Ray& r = rays[index[k]];
        r.t = local[k].t;
        r.normal = (at.getBasis() * local[k].normal).normalized();
        r.best = p.single;
    }
}

// The rays' hits on a body's solids: its compound's children, or its one shape.
void solidHits(const btCollisionObject& o, const Proxy& p, Ray* rays, const bool* active, int n) {
    const btTransform& at = o.getWorldTransform();
    const Body& other = *p.body;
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
            if (!active[i]) continue;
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

// One object found by a query (or the cache) against the rays, as the
// single ray cast would filter it.
void candidateHits(const btCollisionObject& o, Ray* rays, const bool* active, int n) {
    const Proxy& p = *proxyOf(&o);
    if (p.single && !inMask(*p.single, kDefaultRaycastLayers)) return;
    if (p.kind == ProxyKind::Mesh) {
        if (o.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
        meshHits(o, p, rays, active, n);
        return;
    }
    solidHits(o, p, rays, active, n);
}

bool inside(const btVector3& lo, const btVector3& hi, const WheelGround& g) {
    return lo.x() >= g.lo.x() && lo.y() >= g.lo.y() && lo.z() >= g.lo.z() && hi.x() <= g.hi.x() &&
           hi.y() <= g.hi.y() && hi.z() <= g.hi.z();
}

}  // namespace

bool WorldImpl::gatherGround(Body& b, const btVector3& lo, const btVector3& hi) {
    WheelGround& g = *b.ground;
    g.valid = false;
    for (int level = 0; level < kGroundLevels; ++level) {
        const btVector3 margin(kGroundMargins[level], kGroundMargins[level], kGroundMargins[level]);
        const btVector3 glo = lo - margin, ghi = hi + margin;
        GroundQuery q;
        q.self = &b;
        broadphase->aabbTest(glo, ghi, q);
        if (q.overflow) continue;
        g.triangles.clear();
        g.solids.clear();
        bool full = false;
        for (int c = 0; c < q.count && !full; ++c) {
            btCollisionObject* o = q.found[c];
            const Proxy& p = *proxyOf(o);
            const btTransform& at = o->getWorldTransform();
            WheelGround::Entry& e = g.fixed[c];
            e.object = o;
            e.mesh = p.kind == ProxyKind::Mesh;
            e.count = 0;
            if (e.mesh) {
                e.first = static_cast<uint32_t>(g.triangles.size());
                const btCollisionShape* shape = o->getCollisionShape();
                if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;
                e.inv = at.inverse();
                btVector3 llo, lhi;
                boxIn(e.inv, glo, ghi, llo, lhi);
                MeshGather gather;
                gather.out = &g.triangles;
                static_cast<const btConcaveShape*>(shape)->processAllTriangles(&gather, llo, lhi);
                full = gather.overflow;
                e.count = static_cast<uint32_t>(g.triangles.size()) - e.first;
                continue;
            }
            // As solidHits places them.
            e.first = static_cast<uint32_t>(g.solids.size());
            const Body& other = *p.body;
            for (ColliderState* st : other.solids) {
                btTransform sat = at;
                const btCollisionShape* shape = o->getCollisionShape();
                if (other.compound) {
                    if (st->childIndex < 0) continue;
                    sat = at * other.compound->getChildTransform(st->childIndex);
                    shape = other.compound->getChildShape(st->childIndex);
                } else if (other.solids.size() != 1) {
                    continue;
                }
                if (g.solids.size() == g.solids.capacity()) {
                    full = true;
                    break;
                }
                GroundSolid gs;
                gs.state = st;
                gs.inv = sat.inverse();
                gs.basis = sat.getBasis();
                shape->getAabb(sat, gs.lo, gs.hi);
                const btVector3 slack(btScalar(1e-3), btScalar(1e-3), btScalar(1e-3));
                gs.lo -= slack;
                gs.hi += slack;
                g.solids.push_back(gs);
            }
            e.count = static_cast<uint32_t>(g.solids.size()) - e.first;
        }
        if (full) continue;
        g.fixedCount = q.count;
        g.lo = glo;
        g.hi = ghi;
        g.epoch = groundEpoch();
        g.valid = true;
        return true;
    }
    return false;
}

namespace {

// The rays' hits on a fixed mesh from its cached triangles.
void cachedMeshHits(const WheelGround& g, const WheelGround::Entry& e, Ray* rays, const bool* active, int n) {
    const Proxy& p = *proxyOf(e.object);
    if (e.count == 0 || (p.single && !inMask(*p.single, kDefaultRaycastLayers))) return;
    LocalRay local[kMaxBatch];
    btVector3 llo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lhi = -llo;
    int m = 0;
    int index[kMaxBatch];
    for (int i = 0; i < n; ++i) {
        if (!active[i]) continue;
        LocalRay& l = local[m];
        l.from = e.inv * rays[i].from;
        l.to = e.inv * rays[i].to;
        l.t = rays[i].t;
        boxOf(l);
        llo.setMin(l.lo);
        lhi.setMax(l.hi);
        index[m++] = i;
    }
    bool hit[kMaxBatch] = {};
    const GroundTriangle* tris = g.triangles.data() + e.first;
    for (uint32_t k = 0; k < e.count; ++k) {
        const GroundTriangle& t = tris[k];
        if (llo.x() > t.hi.x() || lhi.x() < t.lo.x() || llo.z() > t.hi.z() || lhi.z() < t.lo.z() ||
            llo.y() > t.hi.y() || lhi.y() < t.lo.y())
            continue;
        testTriangle(t.v, t.lo, t.hi, local, m, hit);
    }
    const btMatrix3x3& basis = e.object->getWorldTransform().getBasis();
    for (int k = 0; k < m; ++k) {
        if (!hit[k]) continue;
        Ray& r = rays[index[k]];
        r.t = local[k].t;
        r.normal = (basis * local[k].normal).normalized();
        r.best = p.single;
    }
}

// The rays' hits on a fixed body's cached solids.
void cachedSolidHits(const WheelGround& g, const WheelGround::Entry& e, Ray* rays, const bool* active, int n) {
    const GroundSolid* solids = g.solids.data() + e.first;
    for (uint32_t k = 0; k < e.count; ++k) {
        const GroundSolid& gs = solids[k];
        if (!inMask(*gs.state, kDefaultRaycastLayers)) continue;
        for (int i = 0; i < n; ++i) {
            if (!active[i]) continue;
            Ray& r = rays[i];
            if (r.lo.x() > gs.hi.x() || r.hi.x() < gs.lo.x() || r.lo.z() > gs.hi.z() || r.hi.z() < gs.lo.z() ||
                r.lo.y() > gs.hi.y() || r.hi.y() < gs.lo.y())
                continue;
            btScalar t = 1;
            btVector3 normal(0, 1, 0);
            if (!exactHitIn(*gs.state, gs.inv, gs.basis, r.from, r.to, t, normal) || t >= r.t) continue;
            r.t = t;
            r.normal = normal.length2() > 0 ? normal.normalized() : btVector3(0, 1, 0);
            r.best = gs.state;
        }
    }
}

}  // namespace

void WorldImpl::castWheelBatch(Body& b) {
    const int n = static_cast<int>(b.wheels.size());
    if (n > kMaxBatch) {
        for (WheelState* w : b.wheels) castWheel(*w);
        return;
    }
    Ray rays[kMaxBatch];
    bool active[kMaxBatch] = {};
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
        active[i] = true;
        ++cast;
    }
    WheelGround* g = b.ground.get();
    if (cast > 0 && g && ((g->valid && g->epoch == groundEpoch() && inside(lo, hi, *g)) || gatherGround(b, lo, hi))) {
        // Moving objects from their broadphase boxes (as the query would find
        // them), then the fixed ground from the cache.
        const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
        auto consider = [&](btCollisionObject* o) {
            const auto* bp = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
            if (!bp || (bp->m_collisionFilterGroup & (kGroupTriggerStatic | kGroupTriggerMoving))) return;
            if (!Intersect(bp->leaf->volume, bounds)) return;
            candidateHits(*o, rays, active, n);
        };
        for (Body* other : movingBodies) {
            if (other == &b || other->disposed || !other->inWorld) continue;
            if (other->rb) consider(other->rb.get());
            for (ColliderState* s : other->attached)
                if (s->objectInWorld && !s->trigger) consider(s->object.get());
        }
        for (int c = 0; c < g->fixedCount; ++c) {
            const WheelGround::Entry& e = g->fixed[c];
            if (e.mesh)
                cachedMeshHits(*g, e, rays, active, n);
            else
                cachedSolidHits(*g, e, rays, active, n);
        }
    } else if (cast > 0) {
        Candidates found;
        found.self = &b;
        broadphase->aabbTest(lo, hi, found);
        if (found.overflow) {
            for (WheelState* w : b.wheels) castWheel(*w);
            return;
        }
        for (int c = 0; c < found.count; ++c) candidateHits(*found.found[c], rays, active, n);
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
