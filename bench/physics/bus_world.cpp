// The bus world (bus_world.h): one 12 t bus on six wheel colliders driving
// along a road mesh, 20 kinematic movers and 100 trigger volumes.
//
// BM_BusWorld: our full world step (wheel rays and forces, events delivered).
// BM_BusWorldBulletOnly: the same world written in Bullet alone, doing the
// same work (movers, carts, volumes and their overlaps, wheel rays and
// springs); `end_gap_m` is how far its bus ends from ours after the same
// steps, which shows the two simulate the same thing.
// BM_BusWorldNoExtras: our world with the extras off (no wheel rays, forces or
// events), the bus floating at its ride height: Bullet's step plus our pose
// bookkeeping.
// BM_BusWorldRawBullet: Bullet's stepSimulation alone on our world.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "bus_world.h"

namespace {

using namespace worldbench;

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
void BM_BusWorldNoExtras(benchmark::State& state) { runWorld(state, false); }

void BM_BusWorldBulletOnly(benchmark::State& state) {
    BulletBusWorld w;
    uint64_t allocBefore = skalloc::allocations();
    uint64_t bulletBefore = skalloc::bulletAllocations();
    uint64_t steps = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        w.stepOnce();
        ++steps;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    report(state, steps, ns, skalloc::allocations() - allocBefore, skalloc::bulletAllocations() - bulletBefore);
    // Ours over the same steps, off the clock.
    BusWorld ours(true);
    for (uint64_t i = 0; i < steps; ++i) ours.stepOnce(true);
    state.counters["end_gap_m"] = glm::length(ours.bus->transform().position() - w.busPosition());
    state.counters["y"] = w.busPosition().y;
    state.counters["z"] = w.busPosition().z;
}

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
BENCHMARK(BM_BusWorldNoExtras)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusWorldRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
