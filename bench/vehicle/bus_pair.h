// The bus of the vehicle benchmarks, ours and the peer made with Bullet's own
// btRaycastVehicle, shared by the benchmarks and the instruction counter
// (bench/perf_workloads.cpp). Both buses drive the same wide circle at full
// throttle on the same road mesh.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace busbench {

// ---- the bus, shared by both sides --------------------------------------------------------------

constexpr float kMass = 12000.0f;
constexpr float kRadius = 0.5f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 200000.0f;  // N/m per wheel
constexpr float kDamper = 16000.0f;   // N s/m per wheel
constexpr float kWheelY = 0.75f;      // wheel centre above the bus origin
constexpr float kTrack = 1.05f;
constexpr float kAxleZ[3] = {3.6f, -2.0f, -3.4f};
const sk::Vec3 kCom{0, 1.0f, -0.4f};  // in the bus frame
const sk::Vec3 kHullCenter{0, 2.0f, 0};
const sk::Vec3 kHullSize{2.5f, 2.4f, 11.5f};
constexpr float kDriveForce = 9000.0f;  // per driven wheel, at rest
constexpr float kTopSpeed = 22.22f;
constexpr float kSteer = 0.1f;       // of the 35 degree lock: a wide circle
const sk::Vec3 kStart{-100.0f, 0.05f, 0.0f};

inline sk::Vec3 wheelPosition(int i) { return {(i % 2 ? 1.0f : -1.0f) * kTrack, kWheelY, kAxleZ[i / 2]}; }

// The ground: a square of road in 20 m cells (600 m for one bus, 1200 m for a
// fleet), front side up; the buses drive circles on it, so that no teleport
// ever disturbs the measurement.
inline void roadMesh(std::vector<sk::Vec3>& v, std::vector<int>& tri, int cells = 30) {
    const float half = 10.0f * static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) v.push_back({-half + 20.0f * x, 0, -half + 20.0f * z});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});
        }
}

// A fleet: twenty buses, each starting where its circle keeps clear of the others'.
constexpr int kFleet = 20;
constexpr int kFleetCells = 60;
inline sk::Vec3 fleetStart(int i) {
    return kStart + sk::Vec3(-440.0f + 220.0f * static_cast<float>(i % 5), 0, -330.0f + 220.0f * static_cast<float>(i / 5));
}

// ---- ours ---------------------------------------------------------------------------------------

struct OurVehicle {
    sk::SceneObject* bus = nullptr;
    sk::RigidBody* body = nullptr;
    VehicleController* vc = nullptr;
    std::array<sk::WheelCollider*, 6> wheels{};
};

inline OurVehicle addOurBus(sk::Engine& engine, const sk::Vec3& start, bool withController) {
    OurVehicle b;
    sk::SceneObject& root = engine.createDetached("Bus");
    b.bus = &root;
    root.transform().setPosition(start);
    b.body = &root.add<sk::RigidBody>();
    b.body->setMass(kMass);
    sk::SceneObject& hull = engine.createObject("Hull", &root);
    hull.transform().setLocalPosition(kHullCenter);
    hull.add<sk::BoxCollider>().setSize(kHullSize);
    sk::SceneObject& com = engine.createObject("CenterOfMass", &root);
    com.transform().setLocalPosition(kCom);
    VehicleController* vc = b.vc = &root.add<VehicleController>();
    vc->setEnabled(withController);
    vc->centerOfMass = com.ref();
    vc->maxDriveForce = kDriveForce;
    vc->maxBrakeForce = 10000.0f;
    vc->maxSpeedForward = kTopSpeed;
    vc->aeroDrag = 0.0f;  // the peer has none
    vc->driveForceToMaxSlip = 4000.0f;
    vc->brakeForceToMaxSlip = 4000.0f;
    for (int i = 0; i < 6; ++i) {
        sk::SceneObject& w = engine.createObject("Wheel", &root);
        w.transform().setLocalPosition(wheelPosition(i));
        auto& wc = w.add<sk::WheelCollider>();
        wc.setRadius(kRadius);
        wc.setSuspensionDistance(kTravel);
        wc.setSuspensionSpring({kSpring, kDamper, 0.5f});
        b.wheels[static_cast<size_t>(i)] = &wc;
        Wheel entry;
        entry.wheelCollider = &wc;
        entry.steer = i < 2;
        entry.drive = i == 2 || i == 3;
        entry.handbrake = i >= 2;
        vc->wheels.push_back(entry);
    }
    engine.attach(root);
    return b;
}

// One bus (or a fleet) on the road in an engine of its own.
struct OurBuses {
    sk::Engine engine;
    sk::PhysicsWorld* world = nullptr;
    std::vector<OurVehicle> buses;

    explicit OurBuses(int count, bool withController = true) {
        sk::log().setStdout(false);
        world = &sk::physicsWorld(engine);
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        roadMesh(v, tri, count > 1 ? kFleetCells : 30);
        engine.createObject("Road").add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));
        for (int i = 0; i < count; ++i) buses.push_back(addOurBus(engine, count > 1 ? fleetStart(i) : kStart, withController));
        for (int i = 0; i < 50; ++i) step();  // on its wheels
        for (OurVehicle& b : buses) {
            b.vc->throttleInput = 1;
            b.vc->steerInput = kSteer;
        }
        for (int i = 0; i < 100; ++i) step();  // rolling
    }

    void step() { engine.frame(sk::Time::kFixedStep); }
};

struct OurBus : OurBuses {
    sk::SceneObject* bus;
    sk::RigidBody* body;
    VehicleController* vc;
    std::array<sk::WheelCollider*, 6> wheels;
    explicit OurBus(bool withController = true)
        : OurBuses(1, withController), bus(buses[0].bus), body(buses[0].body), vc(buses[0].vc), wheels(buses[0].wheels) {}
};

// ---- the peer -------------------------------------------------------------------------------------

class CountingRaycaster : public btDefaultVehicleRaycaster {
public:
    explicit CountingRaycaster(btDynamicsWorld* world) : btDefaultVehicleRaycaster(world) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        ++casts;
        return btDefaultVehicleRaycaster::castRay(from, to, result);
    }
    uint64_t casts = 0;
};

struct PeerVehicle {
    btCompoundShape chassisShape;
    std::unique_ptr<btRigidBody> chassis;
    std::unique_ptr<CountingRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

// One bus (or a fleet) made with btRaycastVehicle in a plain Bullet world.
struct PeerBuses {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> roadArray;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    std::unique_ptr<btRigidBody> road;
    btBoxShape hullShape{btVector3(kHullSize.x, kHullSize.y, kHullSize.z) * 0.5f};
    std::vector<std::unique_ptr<PeerVehicle>> buses;

    explicit PeerBuses(int count) {
        world.setGravity(btVector3(0, -9.81f, 0));
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        roadMesh(v, tri, count > 1 ? kFleetCells : 30);
        for (const sk::Vec3& p : v) vertices.emplace_back(p.x, p.y, p.z);
        indices = tri;
        roadArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size()), &vertices[0][0], static_cast<int>(sizeof(btVector3)));
        roadShape = std::make_unique<btBvhTriangleMeshShape>(roadArray.get(), true);
        road = std::make_unique<btRigidBody>(0.0f, nullptr, roadShape.get());
        world.addRigidBody(road.get());
        for (int i = 0; i < count; ++i) add(count > 1 ? fleetStart(i) : kStart);
        for (int i = 0; i < 50; ++i) step(0.0f);
        for (int i = 0; i < 100; ++i) step(1.0f);
    }

    void add(const sk::Vec3& at) {
        auto b = std::make_unique<PeerVehicle>();
        // The chassis frame is the centre of mass, axes as the bus's.
        btTransform hullAt;
        hullAt.setIdentity();
        hullAt.setOrigin(btVector3(kHullCenter.x - kCom.x, kHullCenter.y - kCom.y, kHullCenter.z - kCom.z));
        b->chassisShape.addChildShape(hullAt, &hullShape);
        btVector3 inertia;
        hullShape.calculateLocalInertia(kMass, inertia);
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(at.x + kCom.x, at.y + kCom.y, at.z + kCom.z));
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &b->chassisShape, inertia);
        b->chassis = std::make_unique<btRigidBody>(info);
        b->chassis->setWorldTransform(start);
        b->chassis->setActivationState(DISABLE_DEACTIVATION);
        b->chassis->setDamping(0.0f, 0.05f);
        world.addRigidBody(b->chassis.get());

        b->raycaster = std::make_unique<CountingRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet scales spring and damper by the chassis mass.
        tuning.m_suspensionStiffness = kSpring / kMass;
        tuning.m_suspensionCompression = kDamper / kMass;
        tuning.m_suspensionDamping = kDamper / kMass;
        tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
        tuning.m_frictionSlip = 1.0f;
        tuning.m_maxSuspensionForce = 1e6f;
        b->vehicle = std::make_unique<btRaycastVehicle>(tuning, b->chassis.get(), b->raycaster.get());
        btRaycastVehicle& vehicle = *b->vehicle;
        vehicle.setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 6; ++i) {
            const sk::Vec3 p = wheelPosition(i) - kCom;
            btWheelInfo& w = vehicle.addWheel(btVector3(p.x, p.y, p.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              kTravel, kRadius, tuning, i < 2);
            w.m_rollInfluence = 1.0f;
        }
        world.addAction(&vehicle);
        // The controller's steer angle for kSteer, to the right.
        vehicle.setSteeringValue(kSteer * 35.0f * sk::kDeg2Rad, 0);
        vehicle.setSteeringValue(kSteer * 35.0f * sk::kDeg2Rad, 1);
        buses.push_back(std::move(b));
    }

    // The controller's drive curve at full throttle: linear fall-off to the
    // top speed, held against anything over it.
    void step(float throttle) {
        for (auto& b : buses) {
            btRaycastVehicle& vehicle = *b->vehicle;
            const float v = vehicle.getCurrentSpeedKmHour() / 3.6f;
            const float force =
                throttle * kDriveForce * (v < kTopSpeed ? 1.0f - v / kTopSpeed : std::max(1.0f - v / kTopSpeed, -1.0f));
            vehicle.applyEngineForce(force, 2);
            vehicle.applyEngineForce(force, 3);
        }
        world.stepSimulation(sk::Time::kFixedStep, 0, sk::Time::kFixedStep);
    }
};

struct PeerBus : PeerBuses {
    btRigidBody* chassis;
    CountingRaycaster* raycaster;
    btRaycastVehicle* vehicle;
    PeerBus() : PeerBuses(1), chassis(buses[0]->chassis.get()), raycaster(buses[0]->raycaster.get()), vehicle(buses[0]->vehicle.get()) {}
};

}  // namespace busbench
