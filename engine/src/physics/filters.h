// Which pairs Bullet looks at: broadphase groups, same-body pairs, layers.
#pragma once

#include "physics/world_impl.h"

namespace sk::phys {

class OverlapFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Runs the narrowphase only for pairs whose layers collide, and empties the
// contacts of pairs that stopped colliding by layer, so the solver never acts
// on stale points.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, WorldImpl& world);
    WorldImpl& world;
    btManifoldArray scratch;
};

// Installs the process-wide Bullet callbacks (materials, compound child filters).
void installGlobalCallbacks();

}  // namespace sk::phys
