// A bus world: one 12 t bus on six wheel colliders driving along a road mesh,
// 20 kinematic bodies moving along circles (ten moved by their transforms like
// path-moved traffic, ten kinematic rigid bodies moved by movePosition), and
// 100 trigger volumes, half on the road, half on the circles, each with a
// behaviour that counts its events.
//
// BM_BusWorld: our full world step (wheel rays and forces, events delivered).
// BM_BusWorldBulletOnly: the same world with the extras off, the bus floating
// at its ride height instead of on its springs: Bullet's step plus our pose
// bookkeeping, the floor the full step is measured against.
// BM_BusWorldRawBullet: Bullet's stepSimulation alone on the same world.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace {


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
        // Road: 12 m wide, 600 m long, 2 m cells, front side up.
        sk::SceneObject& road = engine.createObject("road");
        std::vector<sk::Vec3> v;
        std::vector<int> tri;
        const int nx = 6, nz = 300;
        for (int z = 0; z <= nz; ++z)
            for (int x = 0; x <= nx; ++x) v.push_back({-6.0f + 2.0f * x, 0, -100.0f + 2.0f * z});
        for (int z = 0; z < nz; ++z)
            for (int x = 0; x < nx; ++x) {
                int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
                tri.insert(tri.end(), {a, c, d, a, d, b});
            }
        road.add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));

        bus = &engine.createObject("bus");
        bus->setTag("Player");
        bus->transform().setPosition({0, 0.75f, 0});
        busBody = &bus->add<sk::RigidBody>();
        busBody->setMass(12000);
        busBody->setCenterOfMass({0, 0.4f, 0.3f});
        sk::SceneObject& hull = engine.createObject("hull", bus);
        hull.transform().setLocalPosition({0, 1.4f, 0});
        hull.add<sk::BoxCollider>().setSize({2.5f, 2.2f, 11});
        sk::SceneObject& sit = engine.createObject("sitcar", bus);
        sit.setTag("sitcar");
        auto& sc = sit.add<sk::BoxCollider>();
        sc.setSize({2, 1, 2});
        sc.setTrigger(true);
        const sk::Vec3 wheelPos[6] = {{-1.1f, 0, 4}, {1.1f, 0, 4}, {-1.1f, 0, -2}, {1.1f, 0, -2}, {-1.1f, 0, -3.4f}, {1.1f, 0, -3.4f}};
        for (const sk::Vec3& p : wheelPos) {
            sk::SceneObject& w = engine.createObject("wheel", bus);
            w.transform().setLocalPosition(p);
            auto& wc = w.add<sk::WheelCollider>();
            wc.setRadius(0.5f);
            wc.setSuspensionDistance(0.3f);
            wc.setSuspensionSpring({2000 * 9.81f / 0.3f * 3, 12000, 0.5f});
        }
        if (!springs) busBody->setUseGravity(false);

        // Volumes: 50 along the road, 50 on the movers' circles.
        for (int i = 0; i < 50; ++i) {
            sk::SceneObject& o = engine.createObject("stop");
            o.transform().setPosition({0, 1.5f, -80.0f + 10.0f * i});
            auto& c = o.add<sk::BoxCollider>();
            c.setSize({4, 3, 4});
            c.setTrigger(true);
            o.add<EventCounter>();
        }
        for (int i = 0; i < 50; ++i) {
            float side = i % 2 ? 1.0f : -1.0f;
            float a = static_cast<float>(i / 2) * 0.5f;
            sk::SceneObject& o = engine.createObject("zone");
            o.transform().setPosition({side * 25 + 10 * std::cos(a), 1, 40.0f * (i % 5) + 10 * std::sin(a)});
            auto& c = o.add<sk::BoxCollider>();
            c.setSize({3, 3, 3});
            c.setTrigger(true);
            o.add<EventCounter>();
        }
        for (int i = 0; i < 20; ++i) {
            sk::SceneObject& o = engine.createObject(i < 10 ? "traffic" : "cart");
            o.add<sk::BoxCollider>().setSize({2, 1.5f, 4});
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

    sk::Vec3 circle(int i) const {
        float side = i % 2 ? 1.0f : -1.0f;
        float a = static_cast<float>(t) + 0.3f * static_cast<float>(i);
        return {side * 25 + 10 * std::cos(a), 1, 40.0f * (i % 5) + 10 * std::sin(a)};
    }

    void placeMovers() {
        for (size_t i = 0; i < movers.size(); ++i) movers[i]->transform().setPosition(circle(static_cast<int>(i)));
        for (size_t i = 0; i < kinematics.size(); ++i) kinematics[i]->movePosition(circle(static_cast<int>(i + 10)));
    }

    // What a driver would do: hold 12 m/s along the road and the bus on it.
    void drive(bool springs) {
        sk::Vec3 v = busBody->velocity();
        sk::Vec3 p = bus->transform().position();
        busBody->addForce({-12000 * (p.x * 2 + v.x * 2), 0, 12000 * (12 - v.z)});
        if (!springs) busBody->addForce({0, 12000 * (0.75f - p.y) * 20 - 12000 * 4 * v.y, 0});
        if (p.z > 450) bus->transform().setPosition({0, p.y, -50});
    }

    void stepOnce(bool springs) {
        t += sk::Time::kFixedStep;
        placeMovers();
        drive(springs);
        world->step(sk::Time::kFixedStep);
        world->deliverEvents();
    }
};

void report(benchmark::State& state, uint64_t steps, double ns, uint64_t allocs, uint64_t bulletAllocs) {
    double n = steps ? static_cast<double>(steps) : 1;
    state.counters["us_per_step"] = ns / n / 1000.0;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / n;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(bulletAllocs) / n;
}

void runWorld(benchmark::State& state, bool full) {
    BusWorld w(full);
    w.world->setExtrasEnabled(full);
    uint64_t allocBefore = skalloc::allocations();
    uint64_t bulletBefore = skalloc::bulletAllocations();
    uint64_t steps = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        w.stepOnce(full);
        ++steps;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    report(state, steps, ns, skalloc::allocations() - allocBefore, skalloc::bulletAllocations() - bulletBefore);
}

void BM_BusWorld(benchmark::State& state) { runWorld(state, true); }
void BM_BusWorldBulletOnly(benchmark::State& state) { runWorld(state, false); }

void BM_BusWorldRawBullet(benchmark::State& state) {
    BusWorld w(false);
    btDiscreteDynamicsWorld* bw = w.world->bulletWorld();
    uint64_t allocBefore = skalloc::allocations();
    uint64_t bulletBefore = skalloc::bulletAllocations();
    uint64_t steps = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        bw->stepSimulation(sk::Time::kFixedStep, 0, sk::Time::kFixedStep);
        ++steps;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    report(state, steps, ns, skalloc::allocations() - allocBefore, skalloc::bulletAllocations() - bulletBefore);
}

BENCHMARK(BM_BusWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusWorldBulletOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusWorldRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
