// Frame dispatch: 10,000 behaviours with every-frame and physics-step hooks,
// steady and with one spawn and one destroy per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "engine/engine.h"

namespace {

class Ticker : public sk::Behaviour {
    SK_TYPE(Ticker, sk::Behaviour)
public:
    float acc = 0;
    void everyFrame() override { acc += deltaTime(); }
    void physicsStep() override { acc -= deltaTime() * 0.5f; }
};

constexpr int kCount = 10000;

// 1,000 groups of ten objects with a Ticker each.
void buildScene(sk::Engine& engine) {
    for (int i = 0; i < kCount / 10; ++i) {
        sk::SceneObject& parent = engine.createObject("group");
        for (int j = 0; j < 10; ++j) engine.createObject("t", &parent).add<Ticker>();
    }
    // One physics step per frame: 0.02 s frames.
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
}

void BM_FrameDispatch(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    const int count = kCount;
    buildScene(engine);
    uint64_t allocBefore = skalloc::allocations();
    uint64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.frame(0.02f);
        ++frames;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    uint64_t allocs = skalloc::allocations() - allocBefore;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["ns_per_hook"] = frames ? ns / (static_cast<double>(frames) * 2 * count) : 0;
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// The same scene where one object with a Ticker is spawned and the oldest spawned
// one destroyed: structural changes must cost what changed, not the scene.
// Range 0 spawns a root at the end of the scene; range 1 spawns into a group in
// the middle of it. Each iteration runs a steady frame and a spawn frame, timed
// apart, so that the ratio holds on a busy machine.
void BM_FrameSpawnAndDestroy(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    buildScene(engine);
    const bool midScene = state.range(0) == 1;
    sk::SceneObject* group = nullptr;
    if (midScene) {
        auto& roots = engine.roots();
        group = roots[roots.size() / 2].get();
    }
    std::vector<sk::ObjectRef> spawned;
    spawned.reserve(64);
    auto spawn = [&] {
        sk::SceneObject& o = engine.createObject("spawned", group);
        o.add<Ticker>();
        spawned.push_back(o.ref());
    };
    for (int i = 0; i < 8; ++i) spawn();
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
    std::vector<double> steadyNs, spawnNs;
    steadyNs.reserve(1 << 16);
    spawnNs.reserve(1 << 16);
    size_t oldest = 0;
    uint64_t steadyAllocs = 0, spawnAllocs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        uint64_t a0 = skalloc::allocations();
        auto t0 = Clock::now();
        engine.frame(0.02f);
        auto t1 = Clock::now();
        uint64_t a1 = skalloc::allocations();
        spawn();
        engine.destroy(*spawned[oldest].get());
        engine.frame(0.02f);
        auto t2 = Clock::now();
        spawnAllocs += skalloc::allocations() - a1;
        steadyAllocs += a1 - a0;
        if (steadyNs.size() < steadyNs.capacity()) {
            steadyNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
            spawnNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count());
        }
        if (++oldest == 32) {
            spawned.erase(spawned.begin(), spawned.begin() + static_cast<long>(oldest));
            oldest = 0;
        }
    }
    auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double steady = median(steadyNs), spawnFrame = median(spawnNs);
    const double frames = static_cast<double>(state.iterations());
    state.counters["steady_us"] = steady / 1000;
    state.counters["spawn_us"] = spawnFrame / 1000;
    state.counters["ratio"] = steady > 0 ? spawnFrame / steady : 0;
    state.counters["steady_allocs"] = frames > 0 ? static_cast<double>(steadyAllocs) / frames : 0;
    state.counters["spawn_allocs"] = frames > 0 ? static_cast<double>(spawnAllocs) / frames : 0;
}
BENCHMARK(BM_FrameSpawnAndDestroy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
