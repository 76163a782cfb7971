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
// BM_TwentyBuses, BM_TwentyRaycastVehicles: twenty of each in one world.
//
// All report us_per_step, rays_per_step and allocs_per_step; ours also
// bullet_allocs_per_step (allocations made inside Bullet's own allocator).
// Both buses drive the same wide circle at full throttle.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "bus_pair.h"

namespace {

using namespace busbench;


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

// Twenty buses in one world, each on a circle of its own on a 1200 m road:
// ours against twenty btRaycastVehicles in one Bullet world.
void BM_TwentyBuses(benchmark::State& state) {
    OurBuses b(kFleet);
    const uint64_t allocBefore = skalloc::allocations();
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    uint64_t own = 0;
    for (const OurVehicle& v : b.buses) own += v.vc->raycastCount();
    report(state, steps, ns, skalloc::allocations() - allocBefore, 6.0 * kFleet * static_cast<double>(steps) + static_cast<double>(own));
    state.counters["speed"] = b.buses[0].vc->speed();
}

void BM_TwentyRaycastVehicles(benchmark::State& state) {
    PeerBuses b(kFleet);
    const uint64_t allocBefore = skalloc::allocations();
    uint64_t castsBefore = 0;
    for (auto& v : b.buses) castsBefore += v->raycaster->casts;
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b.step(1.0f);
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    uint64_t casts = 0;
    for (auto& v : b.buses) casts += v->raycaster->casts;
    report(state, steps, ns, skalloc::allocations() - allocBefore, static_cast<double>(casts - castsBefore));
    state.counters["speed"] = b.buses[0]->vehicle->getCurrentSpeedKmHour() / 3.6f;
}

BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VehicleWorldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastVehicleStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyBuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwentyRaycastVehicles)->Unit(benchmark::kMicrosecond);

}  // namespace
