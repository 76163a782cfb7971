// The bus world of the physics benchmarks, shared by the benchmarks and the
// instruction counter (bench/perf_workloads.cpp): one 12 t bus on six wheel
// colliders driving along a road mesh, 20 kinematic bodies moving along
// circles (ten moved by their transforms like path-moved traffic, ten
// kinematic rigid bodies moved by movePosition), and 100 trigger volumes, half
// on the road, half on the circles, each with a behaviour that counts its
// events.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace worldbench {

// ---- the layout, shared by both worlds ----------------------------------------------------

constexpr float kBusMass = 12000;
const sk::Vec3 kBusStart{0, 0.75f, 0};
const sk::Vec3 kBusCom{0, 0.4f, 0.3f};  // bus frame
const sk::Vec3 kHullAt{0, 1.4f, 0};
const sk::Vec3 kHullSize{2.5f, 2.2f, 11};
const sk::Vec3 kSitSize{2, 1, 2};  // the volume on the bus, at its origin
const sk::Vec3 kWheelAt[6] = {{-1.1f, 0, 4}, {1.1f, 0, 4}, {-1.1f, 0, -2}, {1.1f, 0, -2}, {-1.1f, 0, -3.4f}, {1.1f, 0, -3.4f}};
constexpr float kWheelRadius = 0.5f;
constexpr float kWheelTravel = 0.3f;
constexpr float kWheelSpring = 2000 * 9.81f / 0.3f * 3;
constexpr float kWheelDamper = 12000;
constexpr float kWheelTarget = 0.5f;
constexpr int kVolumes = 100;
constexpr int kMovers = 20;
const sk::Vec3 kMoverSize{2, 1.5f, 4};
constexpr float kRoadTurn = 450;      // past this the bus is put back to kRoadRestart
constexpr float kRoadRestart = -50;

// Road: 12 m wide, 600 m long, 2 m cells, front side up.
inline void roadMesh(std::vector<sk::Vec3>& v, std::vector<int>& tri) {
    const int nx = 6, nz = 300;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) v.push_back({-6.0f + 2.0f * x, 0, -100.0f + 2.0f * z});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});
        }
}

// Volumes: 50 along the road, 50 on the movers' circles.
inline sk::Vec3 volumeAt(int i) {
    if (i < kVolumes / 2) return {0, 1.5f, -80.0f + 10.0f * static_cast<float>(i)};
    i -= kVolumes / 2;
    float side = i % 2 ? 1.0f : -1.0f;
    float a = static_cast<float>(i / 2) * 0.5f;
    return {side * 25 + 10 * std::cos(a), 1, 40.0f * static_cast<float>(i % 5) + 10 * std::sin(a)};
}
inline sk::Vec3 volumeSize(int i) { return i < kVolumes / 2 ? sk::Vec3(4, 3, 4) : sk::Vec3(3, 3, 3); }

// Mover i at time t: ten to the left of the road, ten to its right.
inline sk::Vec3 moverAt(int i, double t) {
    float side = i % 2 ? 1.0f : -1.0f;
    float a = static_cast<float>(t) + 0.3f * static_cast<float>(i);
    return {side * 25 + 10 * std::cos(a), 1, 40.0f * static_cast<float>(i % 5) + 10 * std::sin(a)};
}

// What a driver would do: hold 12 m/s along the road and the bus on it.
inline sk::Vec3 driveForce(const sk::Vec3& p, const sk::Vec3& v) {
    return {-kBusMass * (p.x * 2 + v.x * 2), 0, kBusMass * (12 - v.z)};
}

class EventCounter : public sk::Behaviour {
    SK_TYPE(EventCounter, sk::Behaviour)
public:
    int enters = 0, stays = 0, leaves = 0;
    void triggerEnter(sk::Collider&) override { ++enters; }
    void triggerStay(sk::Collider&) override { ++stays; }
    void triggerLeave(sk::Collider&) override { ++leaves; }
};

struct BusWorld {
    sk::Engine engine;
    sk::PhysicsWorld* world = nullptr;
    sk::SceneObject* bus = nullptr;
    sk::RigidBody* busBody = nullptr;
    std::vector<sk::SceneObject*> movers;      // moved by their transforms
    std::vector<sk::RigidBody*> kinematics;    // moved by movePosition
    double t = 0;

    explicit BusWorld(bool springs) {
        sk::log().setStdout(false);
        world = &sk::physicsWorld(engine);
        sk::SceneObject& road = engine.createObject("road");
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        roadMesh(v, tri);
        road.add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));

        bus = &engine.createObject("bus");
        bus->setTag("Player");
        bus->transform().setPosition(kBusStart);
        busBody = &bus->add<sk::RigidBody>();
        busBody->setMass(kBusMass);
        busBody->setCenterOfMass(kBusCom);
        sk::SceneObject& hull = engine.createObject("hull", bus);
        hull.transform().setLocalPosition(kHullAt);
        hull.add<sk::BoxCollider>().setSize(kHullSize);
        sk::SceneObject& sit = engine.createObject("sitcar", bus);
        sit.setTag("sitcar");
        auto& sc = sit.add<sk::BoxCollider>();
        sc.setSize(kSitSize);
        sc.setTrigger(true);
        for (const sk::Vec3& p : kWheelAt) {
            sk::SceneObject& w = engine.createObject("wheel", bus);
            w.transform().setLocalPosition(p);
            auto& wc = w.add<sk::WheelCollider>();
            wc.setRadius(kWheelRadius);
            wc.setSuspensionDistance(kWheelTravel);
            wc.setSuspensionSpring({kWheelSpring, kWheelDamper, kWheelTarget});
        }
        if (!springs) busBody->setUseGravity(false);

        // Volumes: 50 along the road, 50 on the movers' circles.
        for (int i = 0; i < kVolumes; ++i) {
            sk::SceneObject& o = engine.createObject(i < kVolumes / 2 ? "stop" : "zone");
            o.transform().setPosition(volumeAt(i));
            auto& c = o.add<sk::BoxCollider>();
            c.setSize(volumeSize(i));
            c.setTrigger(true);
            o.add<EventCounter>();
        }
        for (int i = 0; i < kMovers; ++i) {
            sk::SceneObject& o = engine.createObject(i < kMovers / 2 ? "traffic" : "cart");
            o.add<sk::BoxCollider>().setSize(kMoverSize);
            if (i < 10) {
                movers.push_back(&o);
            } else {
                auto& rb = o.add<sk::RigidBody>();
                rb.setKinematic(true);
                kinematics.push_back(&rb);
            }
        }
        placeMovers();
        engine.frame(0);  // first frames for the behaviours
        for (int i = 0; i < 100; ++i) stepOnce(springs);
    }

    sk::Vec3 circle(int i) const { return moverAt(i, t); }

    void placeMovers() {
        for (size_t i = 0; i < movers.size(); ++i) movers[i]->transform().setPosition(circle(static_cast<int>(i)));
        for (size_t i = 0; i < kinematics.size(); ++i) kinematics[i]->movePosition(circle(static_cast<int>(i + 10)));
    }

    // What a driver would do: hold 12 m/s along the road and the bus on it.
    void drive(bool springs) {
        sk::Vec3 v = busBody->velocity();
        sk::Vec3 p = bus->transform().position();
        busBody->addForce(driveForce(p, v));
        if (!springs) busBody->addForce({0, kBusMass * (kBusStart.y - p.y) * 20 - kBusMass * 4 * v.y, 0});
        if (p.z > kRoadTurn) bus->transform().setPosition({0, p.y, kRoadRestart});
    }

    void stepOnce(bool springs) {
        t += sk::Time::kFixedStep;
        placeMovers();
        drive(springs);
        world->step(sk::Time::kFixedStep);
        world->deliverEvents();
    }
};


// ---- the same world in Bullet alone ------------------------------------------------------------
//
// Everything BusWorld does, written the plain Bullet way: the bus a rigid body
// with its hull (a compound: the hull is off the centre of mass) and the
// volume on it following it, six ray-cast springs with the wheel colliders'
// force rule (sprung mass × g + spring × (compression − target × travel) +
// damper × compression speed, along the contact normal; the sprung masses
// solved once), the ten transform-moved movers and ten carts as kinematic
// bodies, the 100 volumes as collision objects without contact response, and
// the overlaps read from the contact manifolds after each step into enter /
// stay / leave counts per volume. The broadphase groups are ours, so that the
// same pairs are examined.
struct BulletBusWorld {
    enum Group : int { kDyn = 1, kStatic = 2, kKin = 4, kTrigStatic = 8, kTrigMoving = 16 };
    static int maskOf(int g) {
        switch (g) {
            case kDyn: return kDyn | kStatic | kKin | kTrigStatic | kTrigMoving;
            case kStatic: return kDyn | kTrigMoving;
            case kKin: return kDyn | kTrigStatic | kTrigMoving;
            case kTrigStatic: return kDyn | kKin | kTrigMoving;
            default: return kDyn | kStatic | kKin | kTrigStatic | kTrigMoving;
        }
    }
    // What each object's user index says: -1 the bus and the road, 0..99 a
    // volume, 100 the bus's own volume, 200+ a mover.
    static constexpr int kSitIndex = kVolumes;
    static constexpr int kMoverIndex = 200;

    struct Counts {
        int enters = 0, stays = 0, leaves = 0;
    };
    struct WheelRay final : public btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* chassis)
            : ClosestRayResultCallback(from, to), self(chassis) {
            m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<btVector3> roadVerts;
    std::vector<int> roadTris;
    std::unique_ptr<btTriangleIndexVertexArray> roadArray;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    btCollisionObject road;
    btBoxShape hullShape{btVector3(kHullSize.x, kHullSize.y, kHullSize.z) * 0.5f};
    btCompoundShape busShape{false, 1};
    std::unique_ptr<btRigidBody> bus;
    btBoxShape sitShape{btVector3(kSitSize.x, kSitSize.y, kSitSize.z) * 0.5f};
    btCollisionObject sit;
    btBoxShape stopShape{btVector3(2, 1.5f, 2)};
    btBoxShape zoneShape{btVector3(1.5f, 1.5f, 1.5f)};
    btBoxShape moverShape{btVector3(kMoverSize.x, kMoverSize.y, kMoverSize.z) * 0.5f};
    std::vector<std::unique_ptr<btCollisionObject>> volumes;
    std::vector<std::unique_ptr<btRigidBody>> movers;
    Counts counts[kVolumes + 1];
    std::vector<uint64_t> overlaps, lastOverlaps, merged;
    float sprung[6] = {};
    bool grounded[6] = {};
    btVector3 hitPoint[6], hitNormal[6];
    float force[6] = {};
    bool jumped = false;
    double t = 0;

    BulletBusWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        std::vector<sk::Vec3> v;
        roadMesh(v, roadTris);
        for (const sk::Vec3& p : v) roadVerts.emplace_back(p.x, p.y, p.z);
        roadArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(roadTris.size() / 3), roadTris.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(roadVerts.size()), &roadVerts[0][0], static_cast<int>(sizeof(btVector3)));
        roadShape = std::make_unique<btBvhTriangleMeshShape>(roadArray.get(), true);
        road.setCollisionShape(roadShape.get());
        road.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        road.setUserIndex(-1);
        world.addCollisionObject(&road, kStatic, maskOf(kStatic));

        // The bus: its frame is the centre of mass, axes as the bus's.
        const btVector3 com(kBusCom.x, kBusCom.y, kBusCom.z);
        btTransform hullAt(btQuaternion::getIdentity(), btVector3(kHullAt.x, kHullAt.y, kHullAt.z) - com);
        busShape.addChildShape(hullAt, &hullShape);
        // The hull's inertia moved to the centre of mass, diagonal.
        btVector3 li;
        hullShape.calculateLocalInertia(kBusMass, li);
        const btVector3 d = hullAt.getOrigin();
        const btVector3 inertia(li.x() + kBusMass * (d.y() * d.y() + d.z() * d.z()),
                                li.y() + kBusMass * (d.x() * d.x() + d.z() * d.z()),
                                li.z() + kBusMass * (d.x() * d.x() + d.y() * d.y()));
        btRigidBody::btRigidBodyConstructionInfo info(kBusMass, nullptr, &busShape, inertia);
        bus = std::make_unique<btRigidBody>(info);
        bus->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kBusStart.x, kBusStart.y, kBusStart.z) + com));
        bus->setInterpolationWorldTransform(bus->getWorldTransform());
        bus->setActivationState(DISABLE_DEACTIVATION);
        bus->setDamping(0, 1.0f - std::pow(1.0f + 0.05f * sk::Time::kFixedStep, -1.0f / sk::Time::kFixedStep));
        bus->setUserIndex(-1);
        world.addRigidBody(bus.get(), kDyn, maskOf(kDyn));
        bus->setGravity(btVector3(0, -9.81f, 0));
        sit.setCollisionShape(&sitShape);
        sit.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        sit.setUserIndex(kSitIndex);
        sit.setWorldTransform(busOrigin());
        world.addCollisionObject(&sit, kTrigMoving, maskOf(kTrigMoving));
        sit.forceActivationState(DISABLE_DEACTIVATION);
        solveSprung();

        for (int i = 0; i < kVolumes; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(i < kVolumes / 2 ? &stopShape : &zoneShape);
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            const sk::Vec3 p = volumeAt(i);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            o->setUserIndex(i);
            world.addCollisionObject(o.get(), kTrigStatic, maskOf(kTrigStatic));
            volumes.push_back(std::move(o));
        }
        for (int i = 0; i < kMovers; ++i) {
            btRigidBody::btRigidBodyConstructionInfo mi(0, nullptr, &moverShape);
            auto m = std::make_unique<btRigidBody>(mi);
            m->setCollisionFlags(m->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            const sk::Vec3 p = moverAt(i, t);
            m->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            m->setInterpolationWorldTransform(m->getWorldTransform());
            m->setUserIndex(kMoverIndex + i);
            world.addRigidBody(m.get(), kKin, maskOf(kKin));
            m->setActivationState(DISABLE_DEACTIVATION);
            movers.push_back(std::move(m));
        }
        overlaps.reserve(1024);
        lastOverlaps.reserve(1024);
        merged.reserve(1024);
        castWheels();
        for (int i = 0; i < 100; ++i) stepOnce();
    }

    btTransform busOrigin() const {
        const btTransform& c = bus->getWorldTransform();
        return btTransform(c.getRotation(), c * -btVector3(kBusCom.x, kBusCom.y, kBusCom.z));
    }
    sk::Vec3 busPosition() const {
        const btVector3 p = busOrigin().getOrigin();
        return {p.x(), p.y(), p.z()};
    }

    // The least-squares shares of the mass over the wheels' places (sum to the
    // mass, centred on the centre of mass), from the 3x3 normal equations.
    void solveSprung() {
        double S[3][3] = {}, b[3] = {kBusMass, kBusMass * kBusCom.x, kBusMass * kBusCom.z};
        for (const sk::Vec3& w : kWheelAt) {
            const double r[3] = {1, w.x, w.z};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) S[i][j] += r[i] * r[j];
        }
        auto det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double D = det(S);
        double y[3];
        for (int c = 0; c < 3; ++c) {
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : S[r][k];
            y[c] = det(m) / D;
        }
        for (int i = 0; i < 6; ++i) sprung[i] = static_cast<float>(y[0] + y[1] * kWheelAt[i].x + y[2] * kWheelAt[i].z);
    }

    void castWheels() {
        const btTransform at = busOrigin();
        const btVector3 up = at.getBasis().getColumn(1);
        const float length = kWheelTravel + kWheelRadius;
        for (int i = 0; i < 6; ++i) {
            const btVector3 from = at * btVector3(kWheelAt[i].x, kWheelAt[i].y, kWheelAt[i].z);
            const btVector3 to = from - up * length;
            WheelRay ray(from, to, bus.get());
            world.rayTest(from, to, ray);
            grounded[i] = ray.hasHit();
            force[i] = 0;
            if (!grounded[i]) continue;
            hitPoint[i] = ray.m_hitPointWorld;
            hitNormal[i] = ray.m_hitNormalWorld.normalized();
            const float compression = std::max(length * (1.0f - ray.m_closestHitFraction), 0.0f);
            const float speed = -bus->getVelocityInLocalPoint(from - bus->getCenterOfMassPosition()).dot(up);
            const float f = sprung[i] * 9.81f + kWheelSpring * (compression - kWheelTarget * kWheelTravel) +
                            kWheelDamper * speed;
            force[i] = std::isfinite(f) && f > 0 ? f : 0;
        }
    }

    void pushWheels() {
        if (jumped) castWheels();
        jumped = false;
        for (int i = 0; i < 6; ++i)
            if (grounded[i] && force[i] > 0)
                bus->applyForce(hitNormal[i] * force[i], hitPoint[i] - bus->getCenterOfMassPosition());
    }

    void placeMovers() {
        for (int i = 0; i < kMovers; ++i) {
            const sk::Vec3 p = moverAt(i, t);
            movers[static_cast<size_t>(i)]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
    }

    void drive() {
        const btVector3 v = bus->getLinearVelocity();
        const sk::Vec3 p = busPosition();
        const sk::Vec3 f = driveForce(p, {v.x(), v.y(), v.z()});
        bus->applyCentralForce(btVector3(f.x, f.y, f.z));
        if (p.z > kRoadTurn) {
            btTransform c = bus->getWorldTransform();
            c.setOrigin(c.getOrigin() + btVector3(-p.x, 0, kRoadRestart - p.z));
            bus->setWorldTransform(c);
            bus->setInterpolationWorldTransform(c);
            jumped = true;
        }
    }

    // Volume overlaps from the manifolds: a pair overlaps in a step in which
    // one of its points has a negative distance.
    void collectOverlaps() {
        overlaps.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int a = m->getBody0()->getUserIndex(), b = m->getBody1()->getUserIndex();
            if (!(a >= 0 && a <= kSitIndex) && !(b >= 0 && b <= kSitIndex)) continue;
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() < 0) {
                    const int lo = std::min(a, b) < 0 ? std::max(a, b) : std::min(a, b);
                    const int hi = lo == a ? b : a;
                    overlaps.push_back(static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32 | static_cast<uint32_t>(hi));
                    break;
                }
        }
        std::sort(overlaps.begin(), overlaps.end());
        // Both sides of a pair are told, as ours tells the bus and the volume.
        auto tell = [&](uint64_t key, int Counts::*what) {
            const int a = static_cast<int>(key >> 32), b = static_cast<int>(static_cast<int32_t>(key & 0xffffffffu));
            if (a >= 0 && a <= kSitIndex) ++(counts[a].*what);
            if (b >= 0 && b <= kSitIndex) ++(counts[b].*what);
        };
        size_t i = 0, j = 0;
        while (i < overlaps.size() || j < lastOverlaps.size()) {
            if (j == lastOverlaps.size() || (i < overlaps.size() && overlaps[i] < lastOverlaps[j]))
                tell(overlaps[i++], &Counts::enters);
            else if (i == overlaps.size() || lastOverlaps[j] < overlaps[i])
                tell(lastOverlaps[j++], &Counts::leaves);
            else
                tell(overlaps[i++], &Counts::stays), ++j;
        }
        lastOverlaps.swap(overlaps);
    }

    void stepOnce() {
        t += sk::Time::kFixedStep;
        placeMovers();
        drive();
        sit.setWorldTransform(busOrigin());
        pushWheels();
        world.stepSimulation(sk::Time::kFixedStep, 0, sk::Time::kFixedStep);
        castWheels();
        collectOverlaps();
    }
};

}  // namespace worldbench
