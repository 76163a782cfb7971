// The physical world of the scene, on Bullet. The engine's frame loop drives it
// (see PhysicsBackend in engine.h): one world step of 0.02 s of scaled time per
// physics step, none while the time scale is 0.
//
// A world step, in order: colliders and bodies added since the last step enter
// the world; objects whose transforms the game wrote are moved (bodies jump,
// transform-moved colliders follow as kinematic bodies); wheels push their
// bodies; the world steps; poses are written back to the transforms; wheels cast
// their ground rays from the new poses; trigger and collision events are
// collected. The events are delivered after the step (deliverEvents), per
// collider pair, to the behaviours of each collider's object and of its body's
// object, on both sides; see docs/physics.md for the exact rules.
//
// Layers: a collider has its object's layer (0..31). Two colliders whose layers
// do not collide (setLayersCollide) neither touch nor report events. Ray casts
// take a mask of layers; the default mask leaves out layer 2, the layer the
// game moves colliders to when its own rays must pass through them.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "engine/physics/collision.h"

class btDiscreteDynamicsWorld;

namespace sk {

class Collider;
class RigidBody;

inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};    // unit, towards the ray's origin side
    float distance = 0;
    Ref<Collider> collider;
    RigidBody* rigidbody() const;  // the hit collider's body, or null
};

namespace phys {
class WorldImpl;
}

class PhysicsWorld final : public PhysicsBackend {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // PhysicsBackend
    void step(float dt) override;
    void deliverEvents() override;
    void beginInterpolation(float alpha) override;
    void endInterpolation() override;
    void clear() override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);  // default (0, -9.81, 0)

    // The closest hit along the ray within maxDistance. Trigger volumes are never
    // hit, nor a convex collider the ray starts inside, nor `ignore`'s colliders,
    // nor a triangle from its back. Usable at any time, also inside hooks; it
    // sees the simulated poses.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kDefaultRaycastLayers, const RigidBody* ignore = nullptr);
    // As above, leaving out every collider on `ignore` or below it (a moving
    // object's own shapes, with or without a body of their own).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                 const SceneObject& ignore);

    // The layer matrix: every pair collides until told otherwise; a scene file
    // may list pairs that do not ("physics": {"ignoreLayerCollisions": ...}).
    // Tearing a scene down (clear) puts it back to all colliding.
    void setLayersCollide(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;
    void resetLayerCollisions();

    // For measurements: with extras off a step leaves out the wheels' rays and
    // forces and the event collection, so that what remains is Bullet's step
    // and the pose bookkeeping around it.
    void setExtrasEnabled(bool on);

    // Counts, for tests and read-outs.
    int bodyCount() const;           // Bullet objects in the world
    uint64_t stepCount() const;

    btDiscreteDynamicsWorld* bulletWorld();
    phys::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<phys::WorldImpl> impl_;
};

// The scene's world, created and installed on the engine on first use.
PhysicsWorld& physicsWorld(Engine& engine);

// Lists the physics component types for scene files.
void registerPhysicsTypes();

}  // namespace sk
