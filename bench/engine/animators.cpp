// Animators: 500 copies of a swinging hammer, each looping a clip that moves,
// turns and scales its parts, tints its own material and calls its script once
// a pass.
#include <benchmark/benchmark.h>

#include <chrono>

#include "alloc_counter/alloc_counter.h"
#include "engine/anim/animator.h"
#include "engine/engine.h"
#include "engine/visual/visuals.h"

namespace {

class Hammer : public sk::Behaviour {
    SK_TYPE(Hammer, sk::Behaviour)
public:
    int swings = 0;
    static void describe(sk::TypeBuilder<Hammer>& t) { t.op("Swung", &Hammer::Swung); }
    void Swung() { ++swings; }
};

sk::AnimTrack track(const char* path, const char* property, sk::Array<sk::Array<float>> keys) {
    sk::AnimTrack t;
    t.path = path;
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

sk::SceneObject& makeHammer(sk::Engine& e) {
    sk::SceneObject& root = e.createObject("Hammer");
    sk::SceneObject& arm = e.createObject("Arm", &root);
    e.createObject("Head", &arm).add<sk::MeshRenderer>();
    root.add<Hammer>();
    auto& a = root.add<sk::Animator>();
    sk::AnimClip c;
    c.name = "swing";
    c.loop = true;
    c.length = 1.3f;
    c.tracks.push_back(track("Arm", "rotation", {{0, 0, 0, -60}, {0.65f, 0, 0, 60}, {1.3f, 0, 0, -60}}));
    c.tracks.push_back(track("Arm/Head", "position", {{0, 0, 2, 0}, {0.65f, 0, 2.2f, 0}, {1.3f, 0, 2, 0}}));
    c.tracks.push_back(track("", "scale", {{0, 1, 1, 1}, {0.65f, 1.1f, 1.1f, 1.1f}, {1.3f, 1, 1, 1}}));
    c.tracks.push_back(track("Arm/Head", "color", {{0, 1, 1, 1, 1}, {0.65f, 1, 0.2f, 0.2f, 1}, {1.3f, 1, 1, 1, 1}}));
    c.events.push_back(sk::AnimEvent{0.65f, "Swung", ""});
    a.clips.push_back(std::move(c));
    a.build();
    return root;
}

void BM_Animators(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    const int count = 500;
    sk::SceneObject& first = makeHammer(engine);
    for (int i = 1; i < count; ++i) {
        sk::SceneObject& h = engine.copyObject(first);
        h.transform().setLocalPosition(sk::Vec3(static_cast<float>(i % 25) * 3, 0, static_cast<float>(i / 25) * 3));
        // Spread the phases so events land on different frames.
        h.require<sk::Animator>().speed = 0.8f + 0.4f * static_cast<float>(i % 7) / 7.0f;
    }
    // Warm up past one full pass: every renderer has made its own material copy.
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60.0f);
    uint64_t allocBefore = skalloc::allocations();
    uint64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.frame(1.0f / 60.0f);
        ++frames;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    uint64_t allocs = skalloc::allocations() - allocBefore;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["ns_per_animator"] = frames ? ns / (static_cast<double>(frames) * count) : 0;
    benchmark::DoNotOptimize(first.require<Hammer>().swings);
}
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

}  // namespace
