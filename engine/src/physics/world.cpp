// The world: set-up, registration, the order of a world step, interpolation.
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/physics/physics_world.h"
#include "engine/registry.h"
#include "physics/filters.h"
#include "physics/sim_world.h"

namespace sk::phys {

// Position and rotation from one walk up the parent chain, with the steps and
// rounding of Transform::position() and Transform::rotation() (a point taken
// through each ancestor upwards; rotations multiplied and normalised from the
// root down), which would walk it twice.
Pose worldPose(const SceneObject& o) {
    // Parents are kept on the stack up to this depth. With a seventeenth parent the walk gives up
    // and asks the Transform itself, which costs more but has no limit.
    constexpr int kDepth = 16;
    const Transform* chain[kDepth];
    int n = 0;
    const Transform& own = o.transform();
    Vec3 p = own.localPosition();
    for (const SceneObject* a = o.parent(); a; a = a->parent()) {
        if (n == kDepth) return Pose{own.position(), own.rotation()};
        const Transform& t = a->transform();
        chain[n++] = &t;
        // Each parent applies its scale, then its rotation, then its position. A local point
        // (3,0,0) under an unrotated parent at (1,0,0) with scale 2 becomes (7,0,0).
        p = t.localPosition() + t.localRotation() * (t.localScale() * p);
    }
    if (n == 0) return Pose{p, own.localRotation()};
    // chain runs from the nearest parent to the root, so the product starts at the last entry and
    // works back down; quaternion order matters.
    Quat q = chain[n - 1]->localRotation();
    for (int i = n - 2; i >= 0; --i) q = glm::normalize(q * chain[i]->localRotation());
    return Pose{p, glm::normalize(q * own.localRotation())};
}


// Called on every write to a marked transform: the world only takes note.
static void onWatchedMove(SceneObject& o) {
    // The cast yields null when the engine has no physics yet or has another kind, and the move is
    // then ignored.
    if (auto* w = dynamic_cast<PhysicsWorld*>(o.engine().physics())) w->impl().noteMoved(o);
}

// Equal within about 1e-5 units (the limit is on the squared distance) and roughly a thousandth of
// a radian. The absolute value is needed because q and -q are the same rotation.
bool samePose(const Pose& a, const Pose& b) {
    Vec3 d = a.p - b.p;
    if (glm::dot(d, d) > 1e-10f) return false;
    return std::fabs(glm::dot(a.q, b.q)) > 1.0f - 1e-7f;
}

// The table is symmetric: if one group lists another, the other lists it back, so a change must be
// made in both rows. Fixed and kinematic solids do not list each other or themselves, and an
// unknown group meets nothing.
int maskFor(int group) {
    switch (group) {
        case kGroupDynamic:
            return kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTriggerStatic | kGroupTriggerMoving;
        case kGroupStatic: return kGroupDynamic | kGroupTriggerMoving;
        case kGroupKinematic: return kGroupDynamic | kGroupTriggerStatic | kGroupTriggerMoving;
        case kGroupTriggerStatic: return kGroupDynamic | kGroupKinematic | kGroupTriggerMoving;
        case kGroupTriggerMoving:
            return kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTriggerStatic | kGroupTriggerMoving;
        default: return 0;
    }
}

// The casts rely on kind, which addCollider takes from the collider's own shape(). The centre is
// scaled per axis: (0,1,0) with scale (2,3,2) gives (0,3,0). Meshes have no centre of their own,
// and a removed collider gives zero.
Vec3 ColliderState::localCenter() const {
    if (!collider) return Vec3(0);
    Vec3 c(0);
    switch (kind) {
        case ColliderShape::Box: c = static_cast<const BoxCollider*>(collider)->center(); break;
        case ColliderShape::Sphere: c = static_cast<const SphereCollider*>(collider)->center(); break;
        case ColliderShape::Capsule: c = static_cast<const CapsuleCollider*>(collider)->center(); break;
        case ColliderShape::Mesh: break;
    }
    return c * scale;
}

// Linear velocity plus spin crossed with the arm from c0. With no linear part, a spin of (0,2,0)
// and a point 3 along x from c0 give (0,0,-6). A lazy snap has its velocities worked out from its
// two transforms only when somebody asks.
Vec3 Body::velocityAt(const Vec3& p) const {
    if (!rb || motion == Motion::Static) return Vec3(0);
    if (snapLazy) {
        btVector3 v, w;
        btTransformUtil::calculateVelocity(snapFrom, snapTo, snapStep, v, w);
        return toSk(v + w.cross(toBt(p) - c0));
    }
    return toSk(v0 + w0.cross(toBt(p) - c0));
}

// Works out the velocity from kinFrom to kinTo on first need and hands it to Bullet. Code that
// reads velocity from rb directly must call this first, as wheelContact does for the ground body;
// later calls return at once until the flag is set again.
void Body::settleVelocity() {
    if (!velocityStale) return;
    velocityStale = false;
    btVector3 v, w;
    btTransformUtil::calculateVelocity(kinFrom, kinTo, kinStep, v, w);
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    rb->setInterpolationLinearVelocity(v);
    rb->setInterpolationAngularVelocity(w);
}

// ---- the world ---------------------------------------------------------------------

WorldImpl::WorldImpl(Engine& e) : engine(e) {
    installGlobalCallbacks();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving object's broadphase box reaches half its size further along its
    // motion, so a bus at speed re-enters the tree (and walks the static tree
    // for new pairs) every few steps rather than every step. Pairs only come
    // sooner; contacts and overlaps are still decided on the true shapes.
    broadphase->setVelocityPrediction(0.5f);
    filter = std::make_unique<OverlapFilter>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<SimWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(toBt(gravity));
    // Fixed objects keep their bounds; we refresh the ones we move ourselves.
    world->setForceUpdateAllAabbs(false);
    // One bit per layer in each row, all set: every layer starts out colliding with every other.
    for (auto& row : layerMatrix) row = 0xffffffffu;
    colliders.reserve(256);
    byId.reserve(256);
    freeIds.reserve(256);
    bodies.reserve(256);
    fixedBodies.reserve(256);
    movingBodies.reserve(256);
    // This capacity is also a hard limit: queueMoved never lets the list grow, and reports an
    // overflow instead.
    movedBodies.reserve(kMovedCapacity);
    Transform::setMoveListener(&onWatchedMove);
    wheels.reserve(32);
    hits.reserve(kReserveEvents);
    volumeHits.reserve(kReserveEvents);
    hitContacts.reserve(kReserveContacts);
    events.reserve(kReserveEvents);
    contacts.reserve(kReserveContacts);
    flipped.reserve(256);
    byId.push_back(nullptr);  // id 0 is never used
}

WorldImpl::~WorldImpl() {
    // Bullet holds plain pointers to these objects, so they leave its world before the members
    // that own them are destroyed.
    for (auto& b : bodies) removeFromWorld(*b);
    for (auto& c : colliders) {
        if (c->objectInWorld) world->removeCollisionObject(c->object.get());
        c->objectInWorld = false;
        // Components can outlive the world. With the pointer cleared, their later calls find no
        // state instead of a freed one.
        if (c->collider) c->collider->state_.p = nullptr;
    }
    for (auto& b : bodies)
        if (b->rigid && !b->disposed) b->rigid->body_.p = nullptr;
    for (auto& w : wheels)
        if (w->wheel) w->wheel->state_.p = nullptr;
}

void WorldImpl::addCollider(Collider& c) {
    if (c.state_.p) return;
    auto s = std::make_unique<ColliderState>();
    s->world = this;
    s->collider = &c;
    s->kind = c.shape();
    s->trigger = c.isTrigger();
    // Ids index byId, so a freed slot is taken again before the table grows.
    if (!freeIds.empty()) {
        s->id = freeIds.back();
        freeIds.pop_back();
    } else {
        s->id = static_cast<uint32_t>(byId.size());
        byId.push_back(nullptr);
    }
    byId[s->id] = s.get();
    c.state_.p = s.get();
    prepareMesh(*s);
    colliders.push_back(std::move(s));
    pendingWork = true;
    // A new epoch makes parked() fail, so kinematic bodies cast their wheels again and can find
    // the new collider.
    ++colliderEpoch;
}

void WorldImpl::removeCollider(Collider& c) {
    ColliderState* s = c.state_.p;
    if (!s) return;
    // Both calls come before the collider pointer is cleared. The state itself stays in the list
    // with a null collider until a disposing flush erases it.
    unhome(*s);
    purgePairs(*s);
    s->collider = nullptr;
    c.state_.p = nullptr;
    byId[s->id] = nullptr;
    freeIds.push_back(s->id);
    pendingWork = true;
    disposePending = true;
    ++colliderEpoch;
}

void WorldImpl::colliderChanged(Collider& c) {
    ColliderState* s = c.state_.p;
    if (!s) return;
    if (s->trigger != c.isTrigger()) {
        // A volume that turns solid (or back) starts afresh, silently.
        purgePairs(*s);
        s->trigger = c.isTrigger();
    }
    // Taken out now and homed again by the next flush, so several changes between steps cost one
    // rebuild.
    unhome(*s);
    s->prepared = false;
    s->pending = true;
    s->shapeDirty = true;
    pendingWork = true;
    ++colliderEpoch;
}

void WorldImpl::flush(bool dispose) {
    if (pendingWork) {
        // Cleared before the work, so that anything raised during the passes is kept for the next
        // flush.
        pendingWork = false;
        // The order of the three passes matters: colliders find their bodies, wheels then join
        // theirs and mark them dirty, and only then are the dirty bodies rebuilt, once each.
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderState& s = *colliders[i];
            if (s.collider && s.pending) home(s);
        }
        for (size_t i = 0; i < wheels.size(); ++i) {
            WheelState& w = *wheels[i];
            if (w.wheel && w.pending) homeWheel(w);
        }
        for (size_t i = 0; i < bodies.size(); ++i) {
            Body& b = *bodies[i];
            if (!b.disposed && b.dirty) rebuild(b);
        }
    }
    // Nothing is freed while events wait for delivery. disposePending stays set, so a later
    // flush(true) does the work once the queue is empty.
    if (!dispose || !events.empty() || !disposePending) return;
    disposePending = false;
    for (auto& b : bodies) b->oldCompound.reset();
    for (auto& c : colliders) {
        c->oldShape.reset();
        c->oldMesh.reset();
    }
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                   [](const std::unique_ptr<ColliderState>& s) { return !s->collider; }),
                    colliders.end());
    wheels.erase(std::remove_if(wheels.begin(), wheels.end(),
                                [](const std::unique_ptr<WheelState>& w) { return !w->wheel; }),
                 wheels.end());
    // This must come before bodies is erased: the test reads through plain pointers that would
    // otherwise dangle.
    movedBodies.erase(std::remove_if(movedBodies.begin(), movedBodies.end(), [](Body* b) { return b->disposed; }),
                      movedBodies.end());
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                                [](const std::unique_ptr<Body>& b) { return b->disposed; }),
                 bodies.end());
    // fixedBodies and movingBodies may still point at erased bodies, so they must go through
    // refreshBodyLists before they are walked again.
    bodyListsDirty = true;
}

void WorldImpl::refreshBodyLists() {
    if (!bodyListsDirty) return;
    bodyListsDirty = false;
    ++fixedEpoch;
    fixedBodies.clear();
    movingBodies.clear();
    for (auto& bp : bodies) {
        Body& b = *bp;
        if (b.disposed || !b.inWorld) continue;
        (b.motion == Body::Motion::Static ? fixedBodies : movingBodies).push_back(&b);
    }
}

// A fixed body the game has not touched: nothing to sync.
static bool untouched(const Body& b) {
    // The signature test walks the parent chain, so it comes last, after the cheap flags have had
    // their chance to say no.
    return b.collidersOnOwner && !b.movePos && !b.moveRot && b.owner->parent() == b.fixedParent &&
           chainSignature(*b.owner) == b.sig;
}

void WorldImpl::noteMoved(SceneObject& o) {
    Transform& t = o.transform();
    const uint8_t marks = t.watchMarks();
    if (marks & kWatchSelf) {
        auto it = implicitBodies.find(&o);
        if (it != implicitBodies.end())
            queueMoved(*it->second);
        else
            t.setWatchMarks(marks & ~kWatchSelf);
    }
    if (marks & kWatchBelow) {
        // Only marked children lead to fixed bodies; a mark that leads nowhere
        // any more is dropped on the way.
        bool leads = false;
        for (size_t i = 0; i < o.childCount(); ++i) {
            SceneObject& c = o.child(i);
            if (!c.transform().watchMarks()) continue;
            leads = true;
            noteMoved(c);
        }
        // The marks are read afresh because the branch above may have dropped kWatchSelf; writing
        // back the old copy would restore it.
        if (!leads) t.setWatchMarks(t.watchMarks() & ~kWatchBelow);
    }
}

void WorldImpl::queueMoved(Body& b) {
    if (b.queued || b.disposed || b.motion != Body::Motion::Static) return;
    // Growing here would allocate during a transform write. On overflow the body is not queued,
    // and syncFixedBodies checks every fixed body instead.
    if (movedBodies.size() == movedBodies.capacity()) {
        movedOverflow = true;
        return;
    }
    b.queued = true;
    movedBodies.push_back(&b);
}

// Marks the owner and all its ancestors, so that noteMoved can follow the marks down from
// whichever of them was written.
void WorldImpl::watch(Body& b) {
    b.owner->transform().setWatchMarks(b.owner->transform().watchMarks() | kWatchSelf);
    for (SceneObject* x = b.owner->parent(); x; x = x->parent())
        x->transform().setWatchMarks(x->transform().watchMarks() | kWatchBelow);
}

void WorldImpl::syncFixedBodies(float dt) {
    // By index: a sync may turn a fixed body into a follower (the lists are
    // rebuilt after, not during, the walk).
    if (movedOverflow) {
        movedOverflow = false;
        for (Body* b : movedBodies) b->queued = false;
        movedBodies.clear();
        for (size_t i = 0; i < fixedBodies.size(); ++i) {
            Body& b = *fixedBodies[i];
            if (!b.disposed && b.inWorld && !untouched(b)) syncBeforeStep(b, dt);
            if (!b.disposed && b.motion == Body::Motion::Static) watch(b);
        }
        return;
    }
    for (size_t i = 0; i < movedBodies.size(); ++i) {
        Body& b = *movedBodies[i];
        // Cleared before the sync, so that a later move can queue the body again.
        b.queued = false;
        if (b.disposed || !b.inWorld || b.motion != Body::Motion::Static) continue;
        if (!untouched(b)) syncBeforeStep(b, dt);
        // A new parent chain needs its marks.
        if (!b.disposed && b.motion == Body::Motion::Static) watch(b);
    }
    movedBodies.clear();
}

void WorldImpl::step(float dt) {
    if (dt <= 0) return;
    flush(true);
    ++steps;
    // By index: a sync may turn a fixed body into a follower (the lists are
    // rebuilt after, not during, the walk).
    refreshBodyLists();
    syncFixedBodies(dt);
    for (size_t i = 0; i < movingBodies.size(); ++i) {
        Body& b = *movingBodies[i];
        if (!b.disposed && b.inWorld) syncBeforeStep(b, dt);
    }
    // Colliders that moved on their own inside a body, or changed parents.
    if (pendingWork) flush(false);
    refreshBodyLists();
    // These forces come from the contacts cast at the end of the previous step; wheels without a
    // cast, or on a body that jumped, are cast on the spot. applyWheelForces also clears jumped,
    // which the other branch has to do itself.
    if (extras)
        applyWheelForces();
    else
        for (Body* b : movingBodies) b->jumped = false;
    volumeHits.clear();
    // With zero substeps Bullet advances by exactly dt in one go, without its own accumulator.
    world->stepSimulation(dt, 0, dt);
    for (Body* b : movingBodies)
        if (!b->disposed && b->inWorld) writeBack(*b);
    // A body under a parent that was itself written back above needs its pose
    // set again relative to the parent's new pose.
    for (Body* bp : movingBodies) {
        Body& b = *bp;
        if (b.disposed || !b.inWorld || !b.rigid || !b.owner->parent()) continue;
        // A changed signature means a parent moved. A dynamic body keeps its world pose and has
        // its owner set again; any other body follows the parent and takes the new pose.
        if (chainSignature(*b.owner) != b.sig) {
            if (b.dynamic()) {
                setOwnerPose(b, b.pose);
            } else {
                b.sig = chainSignature(*b.owner);
                b.pose = worldPose(*b.owner);
            }
        }
    }
    if (extras) {
        // Cast after the write-back, so the rays start from this step's final poses.
        castWheels();
        collectEvents();
    }
}

void WorldImpl::beginInterpolation(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    refreshBodyLists();
    for (Body* bp : movingBodies) {
        Body& b = *bp;
        b.shown = false;
        if (b.disposed || !b.inWorld || !b.rigid || b.rigid->interpolation() != Interpolation::Interpolate) continue;
        if (b.sig != chainSignature(*b.owner)) continue;  // the game moved it; leave its pose alone
        // Alpha 0 shows the previous pose and 1 the current one: between x = 2 and x = 4, alpha
        // 0.25 shows 2.5.
        Pose p{glm::mix(b.prev.p, b.curr.p, alpha), glm::slerp(b.prev.q, b.curr.q, alpha)};
        if (samePose(p, b.pose)) continue;
        b.owner->transform().setPosition(p.p);
        b.owner->transform().setRotation(p.q);
        b.shown = true;
        // Taken after the write, so endInterpolation can tell our shown pose from one the game has
        // set since.
        b.sigShown = chainSignature(*b.owner);
    }
}

void WorldImpl::endInterpolation() {
    refreshBodyLists();
    for (Body* bp : movingBodies) {
        Body& b = *bp;
        if (!b.shown) continue;
        b.shown = false;
        if (b.disposed || chainSignature(*b.owner) != b.sigShown) continue;  // written by the game meanwhile
        // Puts the simulated pose back; each beginInterpolation therefore needs its
        // endInterpolation before the next step, or the shown pose would look like a move by the
        // game.
        setOwnerPose(b, b.pose);
    }
}

// Drops events, contacts and pairs only; bodies, colliders and wheels stay.
void WorldImpl::clear() {
    events.clear();
    contacts.clear();
    pairs.clear();
}

}  // namespace sk::phys

// ---- the public face ------------------------------------------------------------

namespace sk {

using phys::WorldImpl;

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<WorldImpl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }
void PhysicsWorld::deliverEvents() { impl_->deliverEvents(); }
void PhysicsWorld::beginInterpolation(float alpha) { impl_->beginInterpolation(alpha); }
void PhysicsWorld::endInterpolation() { impl_->endInterpolation(); }
void PhysicsWorld::clear() {
    impl_->clear();
    resetLayerCollisions();
}

void PhysicsWorld::resetLayerCollisions() {
    for (auto& row : impl_->layerMatrix) row = 0xffffffffu;
    impl_->allLayersCollide = true;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
    impl_->gravity = g;
    impl_->world->setGravity(phys::toBt(g));
    for (auto& b : impl_->bodies)
        if (b->rb && b->dynamic() && b->rigid && b->rigid->useGravity()) {
            // Bullet keeps gravity per body, so each one that uses it is set here, and woken
            // because a sleeping body would not react.
            b->rb->setGravity(phys::toBt(g));
            b->rb->activate();
        }
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, const RigidBody* ignore) {
    // Brings in colliders added or changed since the last step, so the ray sees them. Freeing old
    // states is left to step().
    impl_->flush(false);
    return impl_->raycast(origin, direction, maxDistance, layerMask, ignore ? ignore->state() : nullptr, hit,
                          nullptr);
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log().printError("physics: layers are 0 to 31, not ", a, " and ", b);
        return;
    }
    // Both directions are written to keep the matrix symmetric: parting layers 2 and 5 clears bit
    // 5 of row 2 and bit 2 of row 5.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMatrix[x] |= 1u << y;
        else
            impl_->layerMatrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Worked out again from the whole matrix, since switching one pair back on does not mean every
    // other pair is on.
    impl_->allLayersCollide = true;
    for (uint32_t row : impl_->layerMatrix)
        if (row != 0xffffffffu) impl_->allLayersCollide = false;
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, const SceneObject& ignore) {
    impl_->flush(false);
    return impl_->raycast(origin, direction, maxDistance, layerMask, nullptr, hit, nullptr, &ignore);
}

bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }
// When off, step() skips wheel forces, wheel casts and event collection; the bodies still move.
void PhysicsWorld::setExtrasEnabled(bool on) { impl_->extras = on; }
// Counts everything in Bullet's world, including collision objects that colliders put there
// themselves.
int PhysicsWorld::bodyCount() const { return impl_->world->getNumCollisionObjects(); }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return impl_->world.get(); }

// Creates the world on first use. The engine takes ownership, and the reference stays good because
// moving the pointer does not move the object.
PhysicsWorld& physicsWorld(Engine& engine) {
    if (auto* w = dynamic_cast<PhysicsWorld*>(engine.physics())) return *w;
    auto w = std::make_unique<PhysicsWorld>(engine);
    PhysicsWorld& ref = *w;
    engine.setPhysics(std::move(w));
    return ref;
}

void registerPhysicsTypes() {
    registerType<PhysicsMaterial>();
    registerType<RigidBody>();
    registerType<BoxCollider>();
    registerType<SphereCollider>();
    registerType<CapsuleCollider>();
    registerType<MeshCollider>();
    registerType<WheelCollider>();
}

}  // namespace sk
