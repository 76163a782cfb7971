// The reduced per-object passes of the dynamics world (see sim_world.h).
#include "physics/sim_world.h"

#include "physics/world_impl.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <new>

namespace sk::phys {

namespace {

// Fixed objects never enter Bullet's union find (its static-island
// optimisation), so the tags written here for the movers are the ones the
// stock passes write; the fixed objects keep the tags (-1) and companion ids
// (-2) the last full pass gave them.
class Islands final : public btSimulationIslandManager {
public:
    explicit Islands(const SimWorld& w) : world_(w) {}

    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
        if (world_.fullPass()) {
            btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
            return;
        }
        int index = 0;
        for (btCollisionObject* o : world_.movers()) {
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(btScalar(1));
        }
        initUnionFind(index);
        findUnions(dispatcher, colWorld);
    }

    void storeIslandActivationState(btCollisionWorld* colWorld) override {
        if (world_.fullPass()) {
            btSimulationIslandManager::storeIslandActivationState(colWorld);
            return;
        }
        int index = 0;
        for (btCollisionObject* o : world_.movers()) {
            if (!o->isStaticOrKinematicObject()) {
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    const SimWorld& world_;
};

// A fixed object is put to sleep as it enters (Bullet does it for fixed rigid
// bodies, placeAttached for the rest) and nothing but a forced activation
// wakes it; one found awake is visited like a mover.
bool mayMove(const btCollisionObject& o) { return !o.isStaticObject() || o.isActive(); }

}  // namespace

SimWorld::SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                   btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The base made its own manager the same way; it frees whichever it owns.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* mem = btAlignedAlloc(sizeof(Islands), 16);
    m_islandManager = new (mem) Islands(*this);
    m_ownsIslandManager = true;
    movers_.reserve(256);
}

SimWorld::~SimWorld() = default;

void SimWorld::refreshMovers() {
    fullPass_ = moversDirty_;
    if (!moversDirty_) return;
    moversDirty_ = false;
    movers_.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (mayMove(*m_collisionObjects[i])) movers_.push_back(m_collisionObjects[i]);
}

int SimWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) {
    refreshMovers();
    return btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
}

void SimWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    moversDirty_ = true;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
}

void SimWorld::addRigidBody(btRigidBody* body) {
    moversDirty_ = true;
    btDiscreteDynamicsWorld::addRigidBody(body);
}

void SimWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    moversDirty_ = true;
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

void SimWorld::removeRigidBody(btRigidBody* body) {
    moversDirty_ = true;
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void SimWorld::removeCollisionObject(btCollisionObject* o) {
    moversDirty_ = true;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}

namespace {

// The body of a follower whose velocities are worked out when read.
Body* lazyBody(const btCollisionObject* o) {
    const Proxy* p = proxyOf(o);
    return p && p->kind == ProxyKind::Solid && p->body && p->body->lazyVelocity && p->body->rb.get() == o ? p->body
                                                                                                        : nullptr;
}

}  // namespace

void SimWorld::saveKinematicState(btScalar timeStep) {
    if (fullPass_) {
        btDiscreteDynamicsWorld::saveKinematicState(timeStep);
        for (btCollisionObject* o : movers_)
            if (Body* b = lazyBody(o)) b->velocityStale = false;
        return;
    }
    for (btCollisionObject* o : movers_) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
        Body* b = timeStep != 0 ? lazyBody(o) : nullptr;
        if (!b) {
            body->saveKinematicState(timeStep);
            continue;
        }
        // Bullet's pass without its velocities: the poses they come from are kept.
        b->kinFrom = body->getInterpolationWorldTransform();
        b->kinTo = body->getWorldTransform();
        b->kinStep = timeStep;
        b->velocityStale = true;
        body->setInterpolationWorldTransform(b->kinTo);
    }
}

void SimWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The solver reads the velocities of the bodies in contact.
    btDispatcher* d = getDispatcher();
    for (int i = 0, n = d->getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        if (Body* b = lazyBody(m->getBody0())) b->settleVelocity();
        if (Body* b = lazyBody(m->getBody1())) b->settleVelocity();
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

void SimWorld::updateAabbs() {
    if (fullPass_ || m_forceUpdateAllAabbs || moversDirty_) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* o : movers_)
        if (o->isActive()) updateSingleAabb(o);
}

}  // namespace sk::phys
