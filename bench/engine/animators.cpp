// Animators: 500 copies of a swinging hammer, each looping a clip that moves,
// turns and scales its parts, tints its own material and calls its script once
// a pass; and 200 people standing and walking.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "alloc_counter/alloc_counter.h"
#include "engine/anim/animator.h"
#include "engine/engine.h"
#include "engine/visual/visuals.h"

namespace {

// Two benchmarks of the engine's frame time with many animators. Each builds one prototype, copies
// it up to the full count, varies the copies' speeds, runs warm-up frames and then hands the
// engine to timeFrames, which steps it and reports the cost. The clips are built in code through
// track, whose paths name child objects and so must match the names given at creation. Hammer
// receives the swing clip's event under the name it registers, and its count is read after the
// timing so that the work has a visible result.
class Hammer : public sk::Behaviour {
    SK_TYPE(Hammer, sk::Behaviour)
public:
    int swings = 0;
    static void describe(sk::TypeBuilder<Hammer>& t) { t.op("Swung", &Hammer::Swung); }
    void Swung() { ++swings; }
};

// Each row of keys is a time in seconds followed by the value at that time: three numbers for a
// position, rotation or scale, four for a color. The rows are taken by value and moved into the
// track, which saves a second copy.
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
    // The arm swings from -60 to 60 degrees by the middle of the pass and back. As in the other
    // tracks of this clip, the last row repeats the first at the clip's length, so the loop closes
    // without a jump.
    c.tracks.push_back(track("Arm", "rotation", {{0, 0, 0, -60}, {0.65f, 0, 0, 60}, {1.3f, 0, 0, -60}}));
    c.tracks.push_back(track("Arm/Head", "position", {{0, 0, 2, 0}, {0.65f, 0, 2.2f, 0}, {1.3f, 0, 2, 0}}));
    c.tracks.push_back(track("", "scale", {{0, 1, 1, 1}, {0.65f, 1.1f, 1.1f, 1.1f}, {1.3f, 1, 1, 1}}));
    c.tracks.push_back(track("Arm/Head", "color", {{0, 1, 1, 1, 1}, {0.65f, 1, 0.2f, 0.2f, 1}, {1.3f, 1, 1, 1, 1}}));
    // Fires at the middle of the pass, when the arm is at 60 degrees. The name must stay equal to
    // the one registered in Hammer::describe.
    c.events.push_back(sk::AnimEvent{0.65f, "Swung", ""});
    a.clips.push_back(std::move(c));
    // Called last, once the child objects and the clip are in place.
    a.build();
    return root;
}

// Times whole frames of `engine`, whose animators are `count`: counters
// allocs_per_frame and ns_per_animator.
void timeFrames(benchmark::State& state, sk::Engine& engine, int count) {
    // Read after the caller's setup and warm-up, so their allocations stay out of the difference
    // taken below.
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
    // Total time shared among all animators of all frames: 100 frames of 500 animators in 50 ms
    // give 50,000,000 / 50,000 = 1,000 ns. A run without frames reports 0 instead of dividing by
    // zero.
    state.counters["ns_per_animator"] = frames ? ns / (static_cast<double>(frames) * count) : 0;
}

// The prototype is one of the 500, so copying starts at 1. Copies stand 25 to a row, 3 units
// apart: number 26 goes to x 3, z 3. Their speeds run from 0.8 to about 1.14, and the 120 warm-up
// frames are 2 s, in which even the slowest copy advances 1.6 s, more than the 1.3 s clip.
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
    timeFrames(state, engine, count);
    benchmark::DoNotOptimize(first.require<Hammer>().swings);
}
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

// 200 people, as the city's prefabs build them: eleven parts turned by Euler
// keys, half of them standing in their idle clip (slow, mostly held turns) and
// half walking.
sk::SceneObject& makePerson(sk::Engine& e) {
    sk::SceneObject& root = e.createObject("Person");
    sk::SceneObject& hips = e.createObject("Hips", &root);
    sk::SceneObject& torso = e.createObject("Torso", &hips);
    e.createObject("Head", &torso);
    // Four parts for each side, which with hips, torso and head make eleven. The suffix completes
    // the names used in the track paths, such as Hips/Torso/UpperArmL/ForearmL.
    for (const char* side : {"L", "R"}) {
        sk::SceneObject& arm = e.createObject(std::string("UpperArm") + side, &torso);
        e.createObject(std::string("Forearm") + side, &arm);
        sk::SceneObject& thigh = e.createObject(std::string("Thigh") + side, &hips);
        e.createObject(std::string("Shin") + side, &thigh);
    }
    auto& a = root.add<sk::Animator>();
    a.parameters.push_back("walk");
    sk::AnimClip idle;
    idle.name = "idle";
    idle.loop = true;
    idle.tracks.push_back(track("Hips", "position", {{0, 0, 0.9506f, 0}, {2, 0, 0.9466f, 0}, {4, 0, 0.9506f, 0}}));
    // A single key holds the part at one rotation for the whole clip; the legs below are held the
    // same way.
    idle.tracks.push_back(track("Hips", "rotation", {{0, 0, 0, 0}}));
    idle.tracks.push_back(track("Hips/Torso", "rotation", {{0, 0, 0, 0}, {2, 2, 0, 0}, {4, 0, 0, 0}}));
    idle.tracks.push_back(track("Hips/Torso/Head", "rotation",
                                {{0, 0, 0, 0}, {1.2f, 0, 18, 0}, {2.2f, 4, 18, 0}, {3.2f, 0, -12, 0}, {4, 0, 0, 0}}));
    idle.tracks.push_back(track("Hips/Torso/UpperArmL", "rotation", {{0, 0, 0, -5}, {2, 2, 0, -7}, {4, 0, 0, -5}}));
    idle.tracks.push_back(track("Hips/Torso/UpperArmR", "rotation", {{0, 0, 0, 5}, {2, 2, 0, 7}, {4, 0, 0, 5}}));
    idle.tracks.push_back(track("Hips/Torso/UpperArmL/ForearmL", "rotation", {{0, -10, 0, 0}, {2, -14, 0, 0}, {4, -10, 0, 0}}));
    idle.tracks.push_back(track("Hips/Torso/UpperArmR/ForearmR", "rotation", {{0, -10, 0, 0}, {2, -14, 0, 0}, {4, -10, 0, 0}}));
    for (const char* p : {"Hips/ThighL", "Hips/ThighR", "Hips/ThighL/ShinL", "Hips/ThighR/ShinR"})
        idle.tracks.push_back(track(p, "rotation", {{0, 0, 0, 0}}));
    sk::AnimClip walk;
    walk.name = "walk";
    walk.loop = true;
    walk.tracks.push_back(track("Hips", "rotation", {{0, 0, 6, 0}, {0.5f, 0, -6, 0}, {1, 0, 6, 0}}));
    walk.tracks.push_back(track("Hips/Torso", "rotation", {{0, 4, -9, 0}, {0.5f, 4, 9, 0}, {1, 4, -9, 0}}));
    // The thighs run half a pass apart: the left is at -28 while the right is at 22, and they
    // change places at 0.5 s. Each upper arm swings against the thigh of its own side.
    walk.tracks.push_back(track("Hips/ThighL", "rotation", {{0, -28, 0, 0}, {0.5f, 22, 0, 0}, {1, -28, 0, 0}}));
    walk.tracks.push_back(track("Hips/ThighR", "rotation", {{0, 22, 0, 0}, {0.5f, -28, 0, 0}, {1, 22, 0, 0}}));
    walk.tracks.push_back(track("Hips/ThighL/ShinL", "rotation",
                                {{0, 5, 0, 0}, {0.25f, 10, 0, 0}, {0.5f, 28, 0, 0}, {0.75f, 60, 0, 0}, {1, 5, 0, 0}}));
    walk.tracks.push_back(track("Hips/Torso/UpperArmL", "rotation", {{0, 24, 0, -5}, {0.5f, -24, 0, -5}, {1, 24, 0, -5}}));
    walk.tracks.push_back(track("Hips/Torso/UpperArmR", "rotation", {{0, -24, 0, 5}, {0.5f, 24, 0, 5}, {1, -24, 0, 5}}));
    a.clips.push_back(std::move(idle));
    a.clips.push_back(std::move(walk));
    sk::AnimState standing{"idle", "idle", {}}, walking{"walk", "walk", {}};
    // The two transitions test the same parameter in opposite senses, so setting walk leads from
    // idle to walk and clearing it leads back. The name must match the one added to parameters
    // above.
    standing.transitions.push_back(sk::AnimTransition{"walk", {"walk"}, false});
    walking.transitions.push_back(sk::AnimTransition{"idle", {"!walk"}, false});
    a.states.push_back(std::move(standing));
    a.states.push_back(std::move(walking));
    a.build();
    return root;
}

// The prototype is number 0 and stays idle. Copies stand 20 to a row, 2 units apart, with speeds
// from 0.9 to 1.06 so that they do not all run in step.
void BM_PeopleAnimators(benchmark::State& state) {
    sk::log().setStdout(false);
    sk::Engine engine;
    const int count = 200;
    sk::SceneObject& first = makePerson(engine);
    for (int i = 1; i < count; ++i) {
        sk::SceneObject& p = engine.copyObject(first);
        p.transform().setLocalPosition(sk::Vec3(static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2));
        auto& a = p.require<sk::Animator>();
        a.speed = 0.9f + 0.2f * static_cast<float>(i % 5) / 5.0f;
        // Odd numbers walk, 1 to 199, which makes 100 of the 200.
        if (i % 2) a.setBool("walk", true);
    }
    // One second of frames before timing, so that the change from idle to walk begins outside the
    // measurement.
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
    timeFrames(state, engine, count);
}
BENCHMARK(BM_PeopleAnimators)->Unit(benchmark::kMicrosecond);

}  // namespace
