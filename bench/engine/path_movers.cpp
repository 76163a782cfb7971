// Path movers: 100 objects walking looping routes in the physics steps, one
// step per frame.
//
// BM_PathMovers: bare transforms, no physics: the mover's own cost.
// BM_PathMoversInWorld: the traffic case. Half the movers carry a box collider
// and are moved by their transforms (kinematic followers), half are kinematic
// rigid bodies moved by movePosition; every other one follows the ground with
// its ray onto a road mesh; 20 trigger volumes stand along the routes, each with
// a behaviour that counts its events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "engine/engine.h"
#include "engine/motion/path_mover.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

constexpr int kMovers = 100;

class ZoneCounter : public sk::Behaviour {
    SK_TYPE(ZoneCounter, sk::Behaviour)
public:
    int events = 0;
    void triggerEnter(sk::Collider&) override { ++events; }
    void triggerStay(sk::Collider&) override { ++events; }
    void triggerLeave(sk::Collider&) override { ++events; }
};

// Mover i drives a 40 x 20 m loop (with a kink at each corner) in its own lane.
std::vector<sk::Vec3> route(int i) {
    const float z = 4.0f * static_cast<float>(i % 10);
    const float x = 60.0f * static_cast<float>(i / 10) - 300.0f;
    return {{x, 0.5f, z}, {x + 40, 0.5f, z}, {x + 42, 0.5f, z + 2}, {x + 42, 0.5f, z + 22},
            {x + 40, 0.5f, z + 24}, {x, 0.5f, z + 24}};
}

sk::PathMover& addMover(sk::Engine& engine, int i, bool physics) {
    sk::SceneObject& o = engine.createObject("car" + std::to_string(i));
    if (physics) {
        if (i % 2 == 1) o.add<sk::RigidBody>().setKinematic(true);
        o.add<sk::BoxCollider>().setSize({1.8f, 1.4f, 4.2f});
    }
    auto& m = o.add<sk::PathMover>();
    m.setEnabled(false);
    m.points = route(i);
    m.loop = true;
    m.speed = 8 + static_cast<float>(i % 5);
    m.turnSpeed = 120;
    m.groundRay = physics && (i / 2) % 2 == 0;
    m.groundOffset = 0.5f;
    m.setEnabled(true);
    return m;
}

void road(sk::Engine& engine) {
    sk::SceneObject& o = engine.createObject("road");
    std::vector<sk::Vec3> v;
    std::vector<int> tri;
    const int nx = 40, nz = 10;
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x) v.push_back({-320.0f + 16.0f * x, 0.1f * (x % 3), -10.0f + 8.0f * z});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});
        }
    o.add<sk::MeshCollider>().setMesh(std::move(v), std::move(tri));
}

void measure(benchmark::State& state, sk::Engine& engine) {
    for (int i = 0; i < 200; ++i) engine.frame(sk::Time::kFixedStep);  // warm: every route walked a while
    // Counted inside the loop only: the benchmark library allocates as it ends it.
    const uint64_t allocBefore = skalloc::allocations();
    const uint64_t bulletBefore = skalloc::bulletAllocations();
    uint64_t allocAfter = allocBefore, bulletAfter = bulletBefore, frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.frame(sk::Time::kFixedStep);
        ++frames;
        allocAfter = skalloc::allocations();
        bulletAfter = skalloc::bulletAllocations();
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    double n = frames ? static_cast<double>(frames) : 1;
    state.counters["us_per_frame"] = ns / n / 1000.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocAfter - allocBefore) / n;
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletAfter - bulletBefore) / n;
}

void BM_PathMovers(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    for (int i = 0; i < kMovers; ++i) addMover(engine, i, false);
    measure(state, engine);
}
BENCHMARK(BM_PathMovers)->Unit(benchmark::kMicrosecond);

void BM_PathMoversInWorld(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    sk::physicsWorld(engine);
    road(engine);
    for (int i = 0; i < 20; ++i) {
        sk::SceneObject& zone = engine.createObject("zone" + std::to_string(i));
        zone.transform().setPosition({60.0f * static_cast<float>(i / 2) - 280.0f, 1, 12.0f * static_cast<float>(i % 2)});
        auto& c = zone.add<sk::BoxCollider>();
        c.setSize({6, 2, 40});
        c.setTrigger(true);
        zone.add<ZoneCounter>();
    }
    for (int i = 0; i < kMovers; ++i) addMover(engine, i, true);
    measure(state, engine);
}
BENCHMARK(BM_PathMoversInWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
