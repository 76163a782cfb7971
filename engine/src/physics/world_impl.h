// The physics layer's private state: the Bullet world and our records of
// colliders, bodies and wheels. Shared by the sources of this folder only.
//
// Ownership: the world owns every record. A component points at its record
// while it is in the world; when the component leaves (disable, deactivation,
// destruction) its record is cut loose at once (collider = nullptr) and freed
// at the start of a later step, so events already queued and compound shapes
// still in Bullet never point at freed memory.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene_object.h"
#include "physics/mesh_cache.h"
#include "physics/pair_table.h"

namespace sk::phys {

// ---- conversions -------------------------------------------------------------

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toSk(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toSk(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

struct Pose {
    Vec3 p{0};
    Quat q{1, 0, 0, 0};
};
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.q), toBt(p.p)); }
inline Pose toPose(const btTransform& t) { return Pose{toSk(t.getOrigin()), glm::normalize(toSk(t.getRotation()))}; }
inline btTransform shifted(const Pose& p, const Vec3& local) {
    return btTransform(toBt(p.q), toBt(p.p + p.q * local));
}
Pose worldPose(const SceneObject& o);
// Sum of the transform versions from o up to (not including) stop: changes
// whenever o or one of those ancestors is written.
inline uint32_t chainSignature(const SceneObject& o, const SceneObject* stop = nullptr) {
    uint32_t s = 0;
    for (const SceneObject* x = &o; x && x != stop; x = x->parent()) s += x->transform().version() * 2654435761u + 1;
    return s;
}
bool samePose(const Pose& a, const Pose& b);

// ---- broadphase groups -------------------------------------------------------
// Fixed solids never meet fixed solids or fixed volumes, kinematic solids never
// meet fixed or kinematic solids: those pairs could not produce anything.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTriggerStatic = 8,
    kGroupTriggerMoving = 16,
};
int maskFor(int group);

inline constexpr float kContactSlop = 0.01f;       // collision contact while separated by less
inline constexpr float kTeleportSpeed = 60.0f;     // a follower moving faster than this jumps
inline constexpr float kCosHalfJumpTurn = 0.7316888688738209f;  // cos(0.75): a turn over 1.5 rad jumps
inline constexpr size_t kReserveEvents = 1024;
inline constexpr size_t kReserveContacts = 4096;

struct Body;
struct ColliderState;

enum class ProxyKind : uint8_t { Solid, Mesh, Trigger };

// What every Bullet object's user pointer points at.
struct Proxy {
    ProxyKind kind = ProxyKind::Solid;
    Body* body = nullptr;
    ColliderState* single = nullptr;  // Mesh and Trigger: their collider
};

// Where a mesh collider's triangles were read from, and how many there were.
struct MeshSourceKey {
    const void* from = nullptr;
    size_t vertices = 0, indices = 0;
    bool operator==(const MeshSourceKey&) const = default;
};

struct ColliderState {
    WorldImpl* world = nullptr;
    Collider* collider = nullptr;  // null once the component left the world
    uint32_t id = 0;
    ColliderShape kind = ColliderShape::Box;
    bool trigger = false;
    bool pending = true;      // waits to be placed in a body
    bool shapeDirty = true;   // shape to build again before it is used
    Body* body = nullptr;
    SceneObject* homedParent = nullptr;
    std::shared_ptr<const SharedMesh> mesh;     // Mesh: its triangles, outliving the shapes on them
    std::shared_ptr<const SharedMesh> oldMesh;  // kept as long as oldShape
    // Mesh: `mesh` was made as the collider joined, from this source at this
    // scale, and serves its first shape if they still stand.
    bool prepared = false;
    MeshSourceKey preparedFrom;
    Vec3 preparedScale{1};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> oldShape;  // kept until the compound that used it is gone
    std::unique_ptr<btCollisionObject> object;  // Mesh and Trigger: their own world object
    bool objectInWorld = false;
    Proxy proxy;
    int childIndex = -1;  // Solid: index in the body's compound
    Pose local;           // placement in the body owner's frame, world units
    Vec3 scale{1};        // lossy scale the shape was built with
    uint32_t chainSig = 0;
    // Scaled dimensions for exact ray tests.
    Vec3 halfExtents{0};
    float radius = 0;
    float halfHeight = 0;  // capsule: half the straight part
    int axis = 1;
    float volume = 0;
    Vec3 localCenter() const;  // shape centre in the collider object's frame (scaled)
};

struct WheelState {
    WorldImpl* world = nullptr;
    WheelCollider* wheel = nullptr;  // null once the component left
    Body* body = nullptr;
    bool pending = true;
    bool hasCast = false;
    bool grounded = false;
    WheelHit hit;
    float force = 0;
    Vec3 up{0, 1, 0};
    Vec3 origin{0};
    Vec3 rayDir{0, -1, 0};
    float rayLength = 0;
    float derivedSprung = 0;
    // The wheel object's placement in its body owner's frame (world units),
    // taken when the transforms between them last changed.
    bool localKnown = false;
    uint32_t localSig = 0;
    Vec3 localPos{0};
    Quat localRot{1, 0, 0, 0};
    Vec3 scale{1};  // the wheel object's lossy scale
    Vec3 ownerScale{1};
    Vec3 localCentre{0};  // the ray's origin in the owner's frame
    Vec3 localCentreOf{0};  // ... for this wheel centre
    // The wheel object's world pose at the last placement, from the body's
    // pose, and the owner's chain signature it belongs to.
    bool frameKnown = false;
    uint32_t frameSig = 0;
    Vec3 framePos{0};
    Quat frameRot{1, 0, 0, 0};
    // What the last cast was made with, so that a parked (kinematic, unmoved)
    // body's wheels need not cast again.
    float castKey[9] = {};
    bool groundMoves = false;
};

// The fixed ground under a body's wheels, gathered over a box reaching a
// margin beyond their rays so that the steps that follow need neither the
// broadphase nor the meshes' trees for it (wheel_rays.cpp). Fixed colliders in
// the box, in the order the broadphase found them; for meshes, their triangles
// in the box (in the mesh's frame, in the order its tree gives them). Valid
// while the rays stay in the box and no fixed collider joined, left, changed or
// moved (the world's fixed epoch).
struct GroundTriangle {
    btVector3 v[3];
    btVector3 lo, hi;
};
// A fixed box, sphere or capsule: where it stands, and its bounds.
struct GroundSolid {
    ColliderState* state = nullptr;
    btTransform inv;     // world to the collider's frame
    btMatrix3x3 basis;   // the collider's frame's rotation
    btVector3 lo, hi;
};
struct WheelGround {
    static constexpr int kMaxFixed = 32;
    static constexpr size_t kMaxTriangles = 1024;
    static constexpr size_t kMaxSolids = 128;
    struct Entry {
        btCollisionObject* object = nullptr;
        bool mesh = false;
        btTransform inv;  // meshes: world to the mesh's frame
        uint32_t first = 0, count = 0;  // its triangles or its solids
    };
    bool valid = false;
    uint64_t epoch = 0;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    Entry fixed[kMaxFixed];
    int fixedCount = 0;
    int marginLevel = 0;  // smaller boxes after one held too much
    std::vector<GroundTriangle> triangles;
    std::vector<GroundSolid> solids;
};

struct Body {
    enum class Motion : uint8_t { Static, Kinematic, Dynamic };
    WorldImpl* world = nullptr;
    SceneObject* owner = nullptr;
    RigidBody* rigid = nullptr;  // null: colliders fixed to, or following, their object
    Motion motion = Motion::Static;
    bool disposed = false;
    bool dirty = true;       // compound, flags or mass to rebuild before the next step
    bool follower = false;   // a body-less object that has moved: kinematic from then on
    bool inWorld = false;
    bool meshWarned = false;
    int group = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCompoundShape> oldCompound;
    btEmptyShape emptyShape;
    Proxy proxy;
    std::vector<ColliderState*> solids;    // compound children, in child order
    std::vector<ColliderState*> attached;  // triggers and meshes with their own objects
    std::vector<WheelState*> wheels;
    Vec3 com{0};       // centre of mass, owner frame
    Pose pose;         // owner's world pose as the world last knew it
    uint32_t sig = 0;  // chain signature when `pose` was taken
    Vec3 ownerScale{1};
    // Moves asked for by movePosition / moveRotation.
    bool movePos = false, moveRot = false;
    Pose moveTarget;
    bool writeBack = false;
    bool jumped = false;  // moved by a jump before this step: wheel contacts are stale
    // Interpolation between the last two steps.
    Pose prev, curr;
    bool shown = false;
    uint32_t sigShown = 0;
    // Velocities before the step, for collision relative velocity.
    btVector3 v0{0, 0, 0}, w0{0, 0, 0}, c0{0, 0, 0};
    // Followers: Bullet's kinematic velocities (from the last two poses) are
    // worked out only when something reads them: contacts about to be solved,
    // a wheel on it, an event (`SimWorld` keeps the poses, `settleVelocity`
    // works them out exactly as Bullet's pass would have). `snap*`: the poses
    // the snapshot above stands for while `snapLazy`.
    bool lazyVelocity = false;
    bool velocityStale = false;
    btScalar kinStep = 0;
    btTransform kinFrom, kinTo;
    bool snapLazy = false;
    btScalar snapStep = 0;
    btTransform snapFrom, snapTo;
    void settleVelocity();
    // The wheels' sprung masses hold while their places, the mass and the
    // centre of mass stay as they were solved for.
    // Fixed: every collider sits on the owner, homed under `fixedParent`, so
    // that the owner's signature and parent alone tell whether it moved.
    bool collidersOnOwner = false;
    SceneObject* fixedParent = nullptr;
    std::unique_ptr<WheelGround> ground;  // bodies with wheels
    bool wheelsCast = false;  // the wheels were cast at the pose of signature wheelSig
    uint32_t wheelSig = 0;
    uint64_t wheelEpoch = 0;
    bool queued = false;  // fixed, in the world's list of moved bodies
    bool sprungKnown = false;
    float sprungFor = 0;
    Vec3 sprungCom{0};

    bool dynamic() const { return motion == Motion::Dynamic; }
    // The game wrote the owner's transform (or a parent's) since the world last did.
    bool movedByGame() const { return chainSignature(*owner) != (shown ? sigShown : sig); }
    btTransform comTransform() const { return shifted(pose, com); }
    Vec3 velocityAt(const Vec3& p) const;  // from the snapshot
};

class Dispatcher;
class OverlapFilter;

class WorldImpl {
public:
    explicit WorldImpl(Engine& engine);
    ~WorldImpl();

    Engine& engine;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<OverlapFilter> filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    Vec3 gravity{0, -9.81f, 0};
    uint32_t layerMatrix[32];
    bool allLayersCollide = true;
    bool extras = true;
    uint64_t steps = 0;
    bool pendingWork = false;
    uint64_t colliderEpoch = 0;  // bumped whenever a collider joins, leaves or changes
    // Bumped whenever a fixed body may have moved, been rebuilt, or a body
    // joined or left the world: the wheels' cached ground is taken again.
    uint64_t fixedEpoch = 0;
    uint64_t groundEpoch() const { return colliderEpoch + fixedEpoch; }
    bool disposePending = false;  // records cut loose, shapes replaced: free at the next step

    MeshCache meshes;
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<ColliderState*> byId;  // index = id; null = free
    std::vector<uint32_t> freeIds;
    std::vector<std::unique_ptr<Body>> bodies;
    std::unordered_map<const SceneObject*, Body*> implicitBodies;
    std::vector<std::unique_ptr<WheelState>> wheels;
    // The bodies in the world by motion, for the pose sync: the fixed ones are
    // only watched for a move by the game; the others are synced and written
    // back. Rebuilt when a body enters or leaves the world or changes kind.
    std::vector<Body*> fixedBodies, movingBodies;
    bool bodyListsDirty = true;
    void refreshBodyLists();
    // Fixed bodies are not polled: their objects and those objects' ancestors
    // carry watch marks, and a write to a marked transform queues the fixed
    // bodies at or below it for the next step. The queue has a fixed capacity;
    // past it, the next step looks at every fixed body instead.
    static constexpr uint8_t kWatchSelf = 1, kWatchBelow = 2;
    static constexpr size_t kMovedCapacity = 512;
    std::vector<Body*> movedBodies;
    bool movedOverflow = false;
    void noteMoved(SceneObject& o);
    void queueMoved(Body& b);
    void watch(Body& b);
    void syncFixedBodies(float dt);

    // ---- events (events.cpp) -----------------------------------------------
    enum class EventKind : uint8_t { Enter, Stay, Leave, Begin, CollisionStay };
    struct Event {
        EventKind kind;
        ColliderState* a;  // lower id
        ColliderState* b;
        uint32_t contactBegin = 0, contactCount = 0;
        Vec3 relativeVelocity{0};  // a's velocity minus b's
    };
    struct Hit {
        uint64_t key;
        ColliderState* a;
        ColliderState* b;
        int contact;  // index in hitContacts, -1 for trigger overlaps
    };
    PairTable pairs;
    std::vector<Hit> hits;
    std::vector<Hit> volumeHits;  // overlaps found in this step's near callback
    std::vector<ContactPoint> hitContacts;
    std::vector<Event> events;
    std::vector<ContactPoint> contacts;
    std::vector<ContactPoint> flipped;
    bool delivering = false;

    // ---- registration (world.cpp, bodies.cpp) ------------------------------
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(RigidBody& r);
    void removeBody(RigidBody& r);
    void bodyChanged(Body& b);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    // Places waiting colliders and wheels and rebuilds changed bodies; frees
    // records that were cut loose if `dispose` (only at the start of a step).
    void flush(bool dispose);

    // ---- bodies (bodies.cpp) -------------------------------------------------
    Body* findOwnerBody(SceneObject& o);
    Body& implicitBodyFor(SceneObject& o);
    void home(ColliderState& s);
    void unhome(ColliderState& s);
    void rebuild(Body& b);
    // `inPlace`: a box, sphere or capsule made again at its new scale where the
    // old shape stands (same kind, same axis), so everything holding it keeps it.
    void buildShape(ColliderState& s, bool inPlace = false);
    // A fixed body's new scale taken without leaving Bullet; false when it
    // needs a rebuild (meshes, a change of compound layout).
    bool rescaleFixed(Body& b);
    // A mesh collider's triangles and their tree, built as it joins (while
    // the scene loads) rather than in the first step.
    void prepareMesh(ColliderState& s);
    void placeAttached(Body& b);
    void removeFromWorld(Body& b);
    void disposeBody(Body& b);
    void syncBeforeStep(Body& b, float dt);
    void moveBody(Body& b, const Pose& to, bool jump, float dt);
    void writeBack(Body& b);
    void clampAngular(Body& b);
    void setOwnerPose(Body& b, const Pose& p);
    void updateMassProperties(Body& b);
    Vec3 defaultCenterOfMass(const Body& b) const;

    // ---- steps (world.cpp) ---------------------------------------------------
    void step(float dt);
    void beginInterpolation(float alpha);
    void endInterpolation();
    void clear();

    // ---- events (events.cpp) -------------------------------------------------
    bool layersCollide(int a, int b) const {
        return allLayersCollide || ((layerMatrix[a & 31] >> (b & 31)) & 1u);
    }
    bool collidersMeet(const ColliderState& a, const ColliderState& b) const;
    void collectEvents();
    // A pair with a volume, tested for overlap without Bullet's manifolds
    // (trigger_overlap.cpp); false if its shapes are not ones tested there.
    bool overlapVolumes(const btCollisionObject& o0, const Proxy& p0, const btCollisionObject& o1, const Proxy& p1);
    void deliverEvents();
    void purgePairs(ColliderState& s);

    // ---- rays (rays.cpp) -----------------------------------------------------
    // `ignoreTree`: colliders on that object or below it are not hit.
    bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, const Body* ignore,
                 RaycastHit& hit, ColliderState** hitState, const SceneObject* ignoreTree = nullptr);

    // ---- wheels (wheels.cpp) -------------------------------------------------
    void homeWheel(WheelState& w);
    void unhomeWheel(WheelState& w);
    void applyWheelForces();
    void castWheels();
    void castWheel(WheelState& w);
    // All wheels of one body, placed: one broadphase query and one walk of
    // each mesh's tree for all their rays (wheel_rays.cpp).
    void castWheelBatch(Body& b);
    // The fixed ground around the rays' box [lo, hi] into the body's cache;
    // false when even the smallest margin holds more than the cache takes.
    bool gatherGround(Body& b, const btVector3& lo, const btVector3& hi);
    // The wheel's contact and force from its ray's hit (null: no ground).
    void wheelContact(WheelState& w, const RaycastHit* h, ColliderState* hs);
    void solveSprungMasses(Body& b);
};

ColliderState* colliderOf(const Proxy* p, int childIndex);
inline Proxy* proxyOf(const btCollisionObject* o) { return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr; }

}  // namespace sk::phys
