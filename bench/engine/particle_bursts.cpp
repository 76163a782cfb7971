// Particle bursts: 40 bursts of 200 sparks falling under gravity, each played
// again every second (staggered), the way coin pick-ups and nitro sparks run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter/alloc_counter.h"
#include "engine/engine.h"
#include "engine/visual/particle_burst.h"

namespace {

// Measures the frame cost of 40 particle bursts in one engine while a burst is started again on
// each frame. The bursts are set up and run for 60 frames first, and only then are the allocation
// counter and the clock read, so first-time costs stay out of the results.
void BM_ParticleBursts(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    constexpr int kBursts = 40;
    sk::ParticleBurst* bursts[kBursts];
    for (int i = 0; i < kBursts; ++i) {
        sk::SceneObject& o = engine.createObject("Sparks");
        // Kept inactive until its fields are set, so that the burst becomes active with its final
        // settings.
        o.setActive(false);
        o.transform().setPosition(sk::Vec3(static_cast<float>(i) * 2, 0, 0));
        auto& b = o.add<sk::ParticleBurst>();
        b.count = 200;
        b.spread = 180;
        b.gravity = 9.8f;
        b.lifetimeVariation = 0.5f;
        // Seeds 1 to 40, a different one for each burst.
        b.seed = i + 1;
        bursts[i] = &b;
        o.setActive(true);
    }
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
    const uint64_t allocBefore = skalloc::allocations();
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Frames 0 to 39 play bursts 0 to 39, frames 40 to 59 play 0 to 19 again, and then the
        // cycle restarts.
        bursts[frames % 60 % kBursts]->Play();
        engine.frame(1.0f / 60.0f);
        ++frames;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocs = skalloc::allocations() - allocBefore;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    // Divides by the full 40 * 200 = 8,000 particles per frame, whether or not all are alive: 100
    // frames in 80 ms give 100 ns.
    state.counters["ns_per_particle"] = frames ? ns / (static_cast<double>(frames) * kBursts * 200) : 0;
}
BENCHMARK(BM_ParticleBursts)->Unit(benchmark::kMicrosecond);

}  // namespace
