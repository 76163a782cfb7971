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

// The ground: a 600 m square of road in 20 m cells, front side up; the buses
// drive a circle on it, so that no teleport ever disturbs the measurement.
inline void roadMesh(std::vector<sk::Vec3>& v, std::vector<int>& tri) {
    const int nx = 30, nz = 30;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) v.push_back({-300.0f + 20.0f * x, 0, -300.0f + 20.0f * z});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});
        }
}

// ---- ours ---------------------------------------------------------------------------------------

struct OurBus {
    sk::Engine engine;
    sk::PhysicsWorld* world = nullptr;
    sk::SceneObject* bus = nullptr;
    sk::RigidBody* body = nullptr;
    VehicleController* vc = nullptr;
    std::array<sk::WheelCollider*, 6> wheels{};

    explicit OurBus(bool withController = true) {
        sk::log().setStdout(false);
        world = &sk::physicsWorld(engine);
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        roadMesh(v, tri);
        engine.createObject("Road").add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));

        sk::SceneObject& root = engine.createDetached("Bus");
        root.transform().setPosition(kStart);
        body = &root.add<sk::RigidBody>();
        body->setMass(kMass);
        sk::SceneObject& hull = engine.createObject("Hull", &root);
        hull.transform().setLocalPosition(kHullCenter);
        hull.add<sk::BoxCollider>().setSize(kHullSize);
        sk::SceneObject& com = engine.createObject("CenterOfMass", &root);
        com.transform().setLocalPosition(kCom);
        vc = &root.add<VehicleController>();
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
            wheels[static_cast<size_t>(i)] = &wc;
            Wheel entry;
            entry.wheelCollider = &wc;
            entry.steer = i < 2;
            entry.drive = i == 2 || i == 3;
            entry.handbrake = i >= 2;
            vc->wheels.push_back(entry);
        }
        engine.attach(root);
        for (int i = 0; i < 50; ++i) step();  // on its wheels
        vc->throttleInput = 1;
        vc->steerInput = kSteer;
        for (int i = 0; i < 100; ++i) step();  // rolling
    }

    void step() { engine.frame(sk::Time::kFixedStep); }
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

struct PeerBus {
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
    btCompoundShape chassisShape;
    std::unique_ptr<btRigidBody> chassis;
    std::unique_ptr<CountingRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    PeerBus() {
        world.setGravity(btVector3(0, -9.81f, 0));
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        roadMesh(v, tri);
        for (const sk::Vec3& p : v) vertices.emplace_back(p.x, p.y, p.z);
        indices = tri;
        roadArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size()), &vertices[0][0], static_cast<int>(sizeof(btVector3)));
        roadShape = std::make_unique<btBvhTriangleMeshShape>(roadArray.get(), true);
        road = std::make_unique<btRigidBody>(0.0f, nullptr, roadShape.get());
        world.addRigidBody(road.get());

        // The chassis frame is the centre of mass, axes as the bus's.
        btTransform hullAt;
        hullAt.setIdentity();
        hullAt.setOrigin(btVector3(kHullCenter.x - kCom.x, kHullCenter.y - kCom.y, kHullCenter.z - kCom.z));
        chassisShape.addChildShape(hullAt, &hullShape);
        btVector3 inertia;
        hullShape.calculateLocalInertia(kMass, inertia);
        btTransform start;
        start.setIdentity();
        start.setOrigin(btVector3(kStart.x + kCom.x, kStart.y + kCom.y, kStart.z + kCom.z));
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassisShape, inertia);
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setWorldTransform(start);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        chassis->setDamping(0.0f, 0.05f);
        world.addRigidBody(chassis.get());

        raycaster = std::make_unique<CountingRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet scales spring and damper by the chassis mass.
        tuning.m_suspensionStiffness = kSpring / kMass;
        tuning.m_suspensionCompression = kDamper / kMass;
        tuning.m_suspensionDamping = kDamper / kMass;
        tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
        tuning.m_frictionSlip = 1.0f;
        tuning.m_maxSuspensionForce = 1e6f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 6; ++i) {
            const sk::Vec3 p = wheelPosition(i) - kCom;
            btWheelInfo& w = vehicle->addWheel(btVector3(p.x, p.y, p.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                               kTravel, kRadius, tuning, i < 2);
            w.m_rollInfluence = 1.0f;
        }
        world.addAction(vehicle.get());
        // The controller's steer angle for kSteer, to the right.
        vehicle->setSteeringValue(kSteer * 35.0f * sk::kDeg2Rad, 0);
        vehicle->setSteeringValue(kSteer * 35.0f * sk::kDeg2Rad, 1);
        for (int i = 0; i < 50; ++i) step(0.0f);
        for (int i = 0; i < 100; ++i) step(1.0f);
    }

    // The controller's drive curve at full throttle: linear fall-off to the
    // top speed, held against anything over it.
    void step(float throttle) {
        const float v = vehicle->getCurrentSpeedKmHour() / 3.6f;
        const float force = throttle * kDriveForce * (v < kTopSpeed ? 1.0f - v / kTopSpeed : std::max(1.0f - v / kTopSpeed, -1.0f));
        vehicle->applyEngineForce(force, 2);
        vehicle->applyEngineForce(force, 3);
        world.stepSimulation(sk::Time::kFixedStep, 0, sk::Time::kFixedStep);
    }
};

}  // namespace busbench
