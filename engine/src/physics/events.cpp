// Events: which pairs Bullet examines, surface materials on contact, and the
// trigger and collision events collected after each step and delivered after it.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "physics/filters.h"

namespace sk::phys {

namespace {

int layerOf(const ColliderState& s) { return s.collider ? s.collider->object().layer() : 0; }

uint32_t layerBits(const Proxy& p) {
    if (p.single) return 1u << (layerOf(*p.single) & 31);
    uint32_t bits = 0;
    if (p.body)
        for (const ColliderState* s : p.body->solids) bits |= 1u << (layerOf(*s) & 31);
    return bits;
}

bool proxiesMayMeet(const WorldImpl& w, const Proxy& a, const Proxy& b) {
    uint32_t la = layerBits(a), lb = layerBits(b);
    for (int i = 0; i < 32; ++i)
        if (((la >> i) & 1u) && (w.layerMatrix[i] & lb)) return true;
    return false;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& disp = static_cast<Dispatcher&>(d);
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    Proxy* a = proxyOf(o0);
    Proxy* b = proxyOf(o1);
    // A volume needs to know only whether it overlaps: no manifold, no
    // contact points, and a sleeping pair is answered as an awake one.
    if (a && b && (a->kind == ProxyKind::Trigger || b->kind == ProxyKind::Trigger) && !pair.m_algorithm &&
        (disp.world.allLayersCollide || proxiesMayMeet(disp.world, *a, *b)) &&
        disp.world.overlapVolumes(*o0, *a, *o1, *b))
        return;
    if (!disp.world.allLayersCollide) {
        if (a && b && !proxiesMayMeet(disp.world, *a, *b)) {
            if (pair.m_algorithm) {
                disp.scratch.resize(0);
                pair.m_algorithm->getAllContactManifolds(disp.scratch);
                for (int i = 0; i < disp.scratch.size(); ++i) disp.scratch[i]->clearManifold();
            }
            return;
        }
    }
    // The broadphase keeps a pair while the two leaves' fattened boxes overlap.
    // When the objects' own boxes have come apart and the pair holds no
    // manifold (a compound whose children met nothing), the narrowphase would
    // find nothing and change nothing: every child box lies inside its
    // object's box.
    if (pair.m_algorithm && !TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax,
                                                  pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax)) {
        disp.scratch.resize(0);
        pair.m_algorithm->getAllContactManifolds(disp.scratch);
        if (disp.scratch.size() == 0) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// Children of compound bodies: only pairs whose layers collide.
bool childShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
    auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
    if (!a || !b) return true;
    if (!a->collider || !b->collider) return false;
    return a->world->layersCollide(layerOf(*a), layerOf(*b));
}

const PhysicsMaterial* materialOf(const btCollisionObjectWrapper* w) {
    auto* s = static_cast<const ColliderState*>(w->getCollisionShape()->getUserPointer());
    if (!s) {
        const Proxy* p = proxyOf(w->getCollisionObject());
        s = p ? p->single : nullptr;
    }
    return s && s->collider ? s->collider->material() : nullptr;
}

// A ball rolling over a mesh (a track, a road) comes within reach of the edge
// of the next triangle, in the same mesh or the next tile's, a moment before
// it rolls onto it. Bullet reports that edge with a normal tilted back against
// the motion, and keeps the point as a spot on the turning ball that soon
// seems to sink below the face: the ball is kicked up at every seam. Such an
// edge contact (within about 20 degrees of its triangle's face) is made the
// contact of the sphere with the triangle's plane instead: the lowest point
// of the ball over the plane, with the face's normal. Flush faces then roll
// as one; steeper edges, a rim or a wall, keep their contacts.
constexpr btScalar kSeamCos = btScalar(0.94);
constexpr btScalar kFaceCos = btScalar(0.99999);

void flattenSeam(btManifoldPoint& cp, const btCollisionObjectWrapper* tri, const btCollisionObjectWrapper* other,
                 bool triIsB) {
    if (tri->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE ||
        other->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE)
        return;
    const auto* t = static_cast<const btTriangleShape*>(tri->getCollisionShape());
    const btTransform& tt = tri->getWorldTransform();
    btVector3 face = tt.getBasis() * (t->m_vertices1[1] - t->m_vertices1[0]).cross(t->m_vertices1[2] - t->m_vertices1[0]);
    if (face.length2() < btScalar(1e-12)) return;
    face.normalize();
    const btVector3 away = triIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;  // from the triangle out
    btScalar d = away.dot(face);
    if (d < 0) {
        face = -face;
        d = -d;
    }
    if (d < kSeamCos || d > kFaceCos) return;
    const btVector3 centre = other->getWorldTransform().getOrigin();
    const btScalar radius = static_cast<const btSphereShape*>(other->getCollisionShape())->getRadius();
    const btScalar height = (centre - tt * t->m_vertices1[0]).dot(face);
    const btVector3 onBall = centre - face * radius;
    const btVector3 onPlane = centre - face * height;
    cp.m_distance1 = height - radius;
    if (triIsB) {
        cp.m_normalWorldOnB = face;
        cp.m_positionWorldOnA = onBall;
        cp.m_positionWorldOnB = onPlane;
        cp.m_localPointA = other->getWorldTransform().invXform(onBall);
        cp.m_localPointB = tt.invXform(onPlane);
    } else {
        cp.m_normalWorldOnB = -face;
        cp.m_positionWorldOnA = onPlane;
        cp.m_positionWorldOnB = onBall;
        cp.m_localPointA = tt.invXform(onPlane);
        cp.m_localPointB = other->getWorldTransform().invXform(onBall);
    }
}

bool contactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                  int, int) {
    flattenSeam(cp, w1, w0, true);
    flattenSeam(cp, w0, w1, false);
    const PhysicsMaterial* m0 = materialOf(w0);
    const PhysicsMaterial* m1 = materialOf(w1);
    cp.m_combinedFriction = combineFriction(m0 ? m0->friction : kDefaultFriction, m1 ? m1->friction : kDefaultFriction);
    cp.m_combinedRestitution =
        combineBounciness(m0 ? m0->bounciness : kDefaultBounciness, m1 ? m1->bounciness : kDefaultBounciness);
    return true;
}

}  // namespace

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    Proxy* a = proxyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    Proxy* b = proxyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Colliders of one body never meet each other.
    return !(a && b && a->body == b->body);
}

Dispatcher::Dispatcher(btCollisionConfiguration* config, WorldImpl& w) : btCollisionDispatcher(config), world(w) {
    setNearCallback(&nearCallback);
}

void installGlobalCallbacks() {
    gContactAddedCallback = &contactAdded;
    gCompoundChildShapePairCallback = &childShapesMeet;
    gCompoundCompoundChildShapePairCallback = &childShapesMeet;
}

ColliderState* colliderOf(const Proxy* p, int childIndex) {
    if (!p) return nullptr;
    if (p->single) return p->single;
    if (!p->body) return nullptr;
    const auto& solids = p->body->solids;
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < solids.size()) return solids[static_cast<size_t>(childIndex)];
    return solids.size() == 1 ? solids[0] : nullptr;
}

bool WorldImpl::collidersMeet(const ColliderState& a, const ColliderState& b) const {
    return layersCollide(layerOf(a), layerOf(b));
}

void WorldImpl::purgePairs(ColliderState& s) { pairs.removeCollider(s.id); }

// ---- collecting ----------------------------------------------------------------------------

void WorldImpl::collectEvents() {
    const uint64_t stamp = steps;
    hits.clear();
    hits.insert(hits.end(), volumeHits.begin(), volumeHits.end());
    volumeHits.clear();
    hitContacts.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        Proxy* pa = proxyOf(m->getBody0());
        Proxy* pb = proxyOf(m->getBody1());
        if (!pa || !pb) continue;
        const bool trigger = pa->kind == ProxyKind::Trigger || pb->kind == ProxyKind::Trigger;
        ColliderState* lastA = nullptr;
        ColliderState* lastB = nullptr;
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const float d = pt.getDistance();
            // Volumes report true overlaps only; solids count as touching
            // within a small gap, so resting contacts do not flicker.
            if (trigger ? d >= 0 : d > kContactSlop) continue;
            ColliderState* a = colliderOf(pa, pt.m_index0);
            ColliderState* b = colliderOf(pb, pt.m_index1);
            if (!a || !b || !a->collider || !b->collider || a->body == b->body) continue;
            if (!collidersMeet(*a, *b)) continue;
            const bool swap = a->id > b->id;
            ColliderState* lo = swap ? b : a;
            ColliderState* hi = swap ? a : b;
            const uint64_t key = PairTable::keyOf(lo->id, hi->id);
            if (trigger) {
                if (a == lastA && b == lastB) continue;
                lastA = a, lastB = b;
                hits.push_back(Hit{key, lo, hi, -1});
                continue;
            }
            ContactPoint cp;
            cp.point = toSk((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 to body 0: out of the other side
            // towards body 0's collider.
            Vec3 normal = toSk(pt.m_normalWorldOnB);
            cp.normal = swap ? -normal : normal;
            cp.separation = d;
            hits.push_back(Hit{key, lo, hi, static_cast<int>(hitContacts.size())});
            hitContacts.push_back(cp);
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) {
        return x.key != y.key ? x.key < y.key : x.contact < y.contact;
    });
    for (size_t i = 0; i < hits.size();) {
        size_t j = i;
        while (j < hits.size() && hits[j].key == hits[i].key) ++j;
        const Hit& h = hits[i];
        const bool trigger = h.contact < 0;
        Pair* p = pairs.find(h.key);
        const bool fresh = p == nullptr;
        if (fresh) p = &pairs.insert(h.key);
        p->seen = stamp;
        p->trigger = trigger;
        Event e{};
        e.a = h.a;
        e.b = h.b;
        if (trigger) {
            e.kind = fresh ? EventKind::Enter : EventKind::Stay;
        } else {
            e.kind = fresh ? EventKind::Begin : EventKind::CollisionStay;
            e.contactBegin = static_cast<uint32_t>(contacts.size());
            Vec3 mean(0);
            for (size_t k = i; k < j; ++k) {
                const ContactPoint& cp = hitContacts[static_cast<size_t>(hits[k].contact)];
                contacts.push_back(cp);
                mean += cp.point;
            }
            e.contactCount = static_cast<uint32_t>(j - i);
            mean /= static_cast<float>(j - i);
            Vec3 va = h.a->body ? h.a->body->velocityAt(mean) : Vec3(0);
            Vec3 vb = h.b->body ? h.b->body->velocityAt(mean) : Vec3(0);
            e.relativeVelocity = va - vb;
        }
        events.push_back(e);
        i = j;
    }
    for (size_t k = 0; k < pairs.size();) {
        Pair& p = pairs.at(k);
        if (p.seen == stamp) {
            ++k;
            continue;
        }
        if (p.trigger) {
            Event e{};
            e.kind = EventKind::Leave;
            e.a = byId[p.a];
            e.b = byId[p.b];
            if (e.a && e.b) events.push_back(e);
        }
        pairs.removeAt(k);
    }
}

// ---- delivering ------------------------------------------------------------------------------

namespace {

struct Side {
    ColliderState* self;
    ColliderState* other;
};

inline bool alive(const ColliderState* s) { return s && s->collider; }

template <class Fn>
void notifyObject(Engine& engine, SceneObject& o, const Side& side, const char* what, Fn&& fn) {
    // Index loop: a hook may add components to its object.
    for (size_t k = 0; k < o.components().size(); ++k) {
        if (!alive(side.self) || !alive(side.other)) return;
        Component* c = o.components()[k].get();
        if (!c->type().isBehaviour || c->isDestroyed()) continue;
        auto& b = static_cast<Behaviour&>(*c);
        engine.deliverEvent(b, what, [&] { fn(b); });
    }
}

template <class Fn>
void notifySide(Engine& engine, const Side& side, const char* what, Fn&& fn) {
    if (!alive(side.self) || !alive(side.other)) return;
    SceneObject& o = side.self->collider->object();
    SceneObject* bodyObject = side.self->body && side.self->body->rigid ? side.self->body->owner : nullptr;
    notifyObject(engine, o, side, what, fn);
    if (bodyObject && bodyObject != &o && alive(side.self)) notifyObject(engine, *bodyObject, side, what, fn);
}

}  // namespace

void WorldImpl::deliverEvents() {
    if (delivering) return;
    delivering = true;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event e = events[i];
        if (!alive(e.a) || !alive(e.b)) continue;
        const Side sides[2] = {{e.a, e.b}, {e.b, e.a}};
        for (int s = 0; s < 2; ++s) {
            const Side& side = sides[s];
            switch (e.kind) {
                case EventKind::Enter:
                    notifySide(engine, side, "triggerEnter", [&](Behaviour& b) { b.triggerEnter(*side.other->collider); });
                    break;
                case EventKind::Stay:
                    notifySide(engine, side, "triggerStay", [&](Behaviour& b) { b.triggerStay(*side.other->collider); });
                    break;
                case EventKind::Leave:
                    notifySide(engine, side, "triggerLeave", [&](Behaviour& b) { b.triggerLeave(*side.other->collider); });
                    break;
                case EventKind::Begin:
                case EventKind::CollisionStay: {
                    if (!alive(side.self) || !alive(side.other)) break;
                    Collision col;
                    col.collider = side.other->collider;
                    col.rigidbody = side.other->body ? side.other->body->rigid : nullptr;
                    col.thisCollider = side.self->collider;
                    col.contactCount = static_cast<int>(e.contactCount);
                    if (s == 0) {
                        col.relativeVelocity = e.relativeVelocity;
                        col.contacts = contacts.data() + e.contactBegin;
                    } else {
                        col.relativeVelocity = -e.relativeVelocity;
                        flipped.clear();
                        for (uint32_t k = 0; k < e.contactCount; ++k) {
                            ContactPoint cp = contacts[e.contactBegin + k];
                            cp.normal = -cp.normal;
                            flipped.push_back(cp);
                        }
                        col.contacts = flipped.data();
                    }
                    if (e.kind == EventKind::Begin)
                        notifySide(engine, side, "collisionBegin", [&](Behaviour& b) { b.collisionBegin(col); });
                    else
                        notifySide(engine, side, "collisionStay", [&](Behaviour& b) { b.collisionStay(col); });
                    break;
                }
            }
        }
    }
    events.clear();
    contacts.clear();
    delivering = false;
}

}  // namespace sk::phys
