// Bullet's dynamics world with its per-object bookkeeping cut down to the
// objects that can move.
//
// A level's scenery is hundreds of fixed colliders that never wake, yet the
// stock step walks every collision object several times (kinematic states,
// bounds, the island tags before and after the union find). Here those passes
// walk only the objects that are not fixed (and any fixed one that is awake),
// in the world's own array order, so islands, the solver's order and every
// result stay exactly as the stock passes make them. In the first step after
// the set of objects changed the stock passes run once more, which leaves the
// fixed objects' island tags as the stock step leaves them.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sk::phys {

class SimWorld final : public btDiscreteDynamicsWorld {
public:
    SimWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* config);
    ~SimWorld() override;

    int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* o) override;
    void updateAabbs() override;

    // Objects the reduced passes visit, in world array order (tests).
    size_t moverCount() const { return movers_.size(); }
    bool fullPass() const { return fullPass_; }
    const std::vector<btCollisionObject*>& movers() const { return movers_; }

protected:
    void saveKinematicState(btScalar timeStep) override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;

private:
    void refreshMovers();

    std::vector<btCollisionObject*> movers_;
    bool moversDirty_ = true;
    bool fullPass_ = true;
};

}  // namespace sk::phys
