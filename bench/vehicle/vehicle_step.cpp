// The bus at full throttle on a road mesh, one physics step at a time.
//
// BM_VehicleStep: our bus, a VehicleController on six wheel colliders, in the
// engine's own frame loop (one 0.02 s frame is one physics step: the
// controller's step, the world step with the wheels' rays and forces, event
// delivery, and the controller's per-frame wheel work).
// BM_RaycastVehicleStep: the peer, the same bus made with Bullet's own
// btRaycastVehicle (same mass, centre of mass, hull, wheels and suspension,
// the same drive force curve on the same two wheels) in a plain Bullet world
// with the same road.
//
// BM_VehicleWorldOnly: the floor under ours (see there).
//
// All report us_per_step, rays_per_step and allocs_per_step; ours also
// bullet_allocs_per_step (allocations made inside Bullet's own allocator).
// Both buses drive the same wide circle at full throttle.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace {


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

sk::Vec3 wheelPosition(int i) { return {(i % 2 ? 1.0f : -1.0f) * kTrack, kWheelY, kAxleZ[i / 2]}; }

// The ground: a 600 m square of road in 20 m cells, front side up; the buses
// drive a circle on it, so that no teleport ever disturbs the measurement.
void roadMesh(std::vector<sk::Vec3>& v, std::vector<int>& tri) {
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

void report(benchmark::State& state, uint64_t steps, double ns, uint64_t allocs, double rays) {
    const double n = steps ? static_cast<double>(steps) : 1.0;
    state.counters["us_per_step"] = ns / n / 1000.0;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / n;
    state.counters["rays_per_step"] = rays / n;
}

void BM_VehicleStep(benchmark::State& state) {
    OurBus b;
    const uint64_t allocBefore = skalloc::allocations();
    const uint64_t bulletBefore = skalloc::bulletAllocations();
    const uint64_t castsBefore = b.vc->raycastCount();
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Each wheel collider casts one ray per step; the controller's own come on top.
    const double rays = 6.0 * static_cast<double>(steps) + static_cast<double>(b.vc->raycastCount() - castsBefore);
    report(state, steps, ns, skalloc::allocations() - allocBefore, rays);
    state.counters["bullet_allocs_per_step"] =
        static_cast<double>(skalloc::bulletAllocations() - bulletBefore) / static_cast<double>(steps ? steps : 1);
    state.counters["speed"] = b.vc->speed();
    const sk::Vec3 p = b.body->object().transform().position();
    state.counters["x"] = p.x;
    state.counters["z"] = p.z;
}

// The floor under BM_VehicleStep: the same world and bus with the controller
// switched off, the bus standing on its springs (without the controller's tyre
// forces nothing would hold it on a circle): the world step with the wheel
// colliders' rays and springs and the engine's frame around it.
void BM_VehicleWorldOnly(benchmark::State& state) {
    OurBus b(false);
    b.body->setCenterOfMass(kCom);
    const uint64_t allocBefore = skalloc::allocations();
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    report(state, steps, ns, skalloc::allocations() - allocBefore, 6.0 * static_cast<double>(steps));
    int grounded = 0;
    for (auto* w : b.wheels) grounded += w->isGrounded();
    state.counters["grounded"] = grounded;
    state.counters["y"] = b.body->object().transform().position().y;
    state.counters["up"] = b.body->object().transform().up().y;
}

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

void BM_RaycastVehicleStep(benchmark::State& state) {
    PeerBus b;
    const uint64_t allocBefore = skalloc::allocations();
    const uint64_t castsBefore = b.raycaster->casts;
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step(1.0f);
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    report(state, steps, ns, skalloc::allocations() - allocBefore, static_cast<double>(b.raycaster->casts - castsBefore));
    state.counters["speed"] = b.vehicle->getCurrentSpeedKmHour() / 3.6f;
    state.counters["x"] = b.chassis->getWorldTransform().getOrigin().x();
    state.counters["z"] = b.chassis->getWorldTransform().getOrigin().z();
}

BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleWorldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
