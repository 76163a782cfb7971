// Frame dispatch: 10,000 behaviours with every-frame and physics-step hooks.
#include <benchmark/benchmark.h>

#include <chrono>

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

void BM_FrameDispatch(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    const int count = 10000;
    for (int i = 0; i < count / 10; ++i) {
        sk::SceneObject& parent = engine.createObject("group");
        for (int j = 0; j < 10; ++j) engine.createObject("t", &parent).add<Ticker>();
    }
    // One physics step per frame: 0.02 s frames.
    for (int i = 0; i < 10; ++i) engine.frame(0.02f);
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

}  // namespace
