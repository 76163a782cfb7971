// Frames per second of Proving Ground as the player sees it after the
// objective dialog (course, bus, sky, HUD), drawn offscreen at 1280x720
// through desktop GL and through GLES, looking over its city quarter from the
// start and (the _track cases) chasing the bus along the loop's north
// straight; GL once more with the sun's shadow map
// (off by default) and at render scale 0.75; and the same view with a
// synthetic city round it (60 buildings, 200 props, 12 cars: city_load.h);
// and the bus levels' city at its busiest corner (data/city_corner.json: a
// chase view of a bus entering the X junction of the main street and the
// eastern through street, looking west down the main street).
// Plus the CPU time of the renderer's own work and its allocations per frame.
//
//   taskset -c 0,1 build/bench/render/bench_render [--frames=600] [--content=DIR] [--screenshot=FILE]
//
// Each benchmark times --frames frames (600 by default) after 60 to warm up:
// the engine's frame, the draw and the swap, waiting for the GPU to finish so
// the time is the whole frame's. Counters: fps (from the median frame),
// frame_ms_median, process_cpu_ms (CPU time of every thread of the process
// per frame: steadier than wall time on a busy machine), renderer_cpu_ms
// (median CPU time of the thread inside the draw call: our work and the
// driver's on that thread), renderer_own_ms (the part that is ours alone:
// walking the scene, building the canvas), draw_wall_ms (the draw call's
// wall-clock time), engine_ms (median of the game's own frame: scripts and
// physics, not drawing), allocs_per_frame (allocations made inside the draw
// call), draw_calls, triangles (of the scene's meshes); then, from 120 more frames that wait for the GPU after
// every pass, the median time of each pass: shadows_ms, scene_ms, blobs_ms,
// sky_ms, upscale_ms, ui_ms, and the CPU time the whole process spent on it
// (the rasteriser's threads too; steadier on a busy machine): shadows_cpu_ms ...
// ui_cpu_ms.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "city_load.h"
#include "ads/ad_service.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/visual/camera.h"
#include "engine/visual/light.h"
#include "engine/visual/visibility_cells.h"
#include "engine/window/renderer.h"
#include "engine/window/window.h"
#include "game_types.h"

namespace {

int g_frames = 600;
std::string g_screenshot;  // --screenshot=FILE: the last measured frame, to see what was timed
std::string g_content = SK_DEFAULT_CONTENT_DIR;  // --content=DIR: another content directory (a trial scene)

// CPU time of the whole process (every thread: ours and the rasteriser's),
// which a busy machine inflates far less than wall-clock time.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
}

float median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// range(0): bit 0 GLES, bit 1 the sun's shadow map, bit 2 the synthetic
// city, bit 3 its static parts drawn one by one, bit 4 the real city's corner
// instead of Proving Ground, bit 5 with its visibility cells switched off
// (every cell in the view drawn, hidden or not), bit 6 Proving Ground's bus
// put on the loop, the chase camera looking along it;
// range(1): the render scale in per cent.
constexpr int kGles = 1, kShadows = 2, kCity = 4, kUnmerged = 8, kCorner = 16, kAllCells = 32, kTrack = 64;

// The corner scene lives with the benchmark, not in the game's build list; it
// is named relative to the content directory, which its prefabs come from.
bool addCornerScene(sk::SceneManager& scenes, const std::string& contentDir) {
    const std::filesystem::path file = std::filesystem::path(SK_BENCH_RENDER_DATA) / "city_corner.json";
    std::error_code ec;
    const std::filesystem::path rel = std::filesystem::relative(file, contentDir, ec);
    if (ec || rel.empty()) return false;
    scenes.addFileScene("City Corner", rel.generic_string());
    return true;
}

void BM_RenderProvingGround(benchmark::State& state) {
    const sk::GraphicsApi api = state.range(0) & kGles ? sk::GraphicsApi::Gles : sk::GraphicsApi::Desktop;
    const bool shadows = state.range(0) & kShadows;
    const bool city = state.range(0) & kCity;
    const bool corner = state.range(0) & kCorner;
    const char* sceneName = corner ? "City Corner" : "Proving Ground";
    skapp::registerGameTypes();
    sk::log().setStdout(false);
    sk::EngineConfig config;
    config.contentDir = g_content;
    sk::Engine engine(config);
    ads::AdService::get().attach(engine, ads::AdSettings{});
    if (!engine.scenes().loadBuildList(config.contentDir + "/build.json") ||
        (corner && !addCornerScene(engine.scenes(), config.contentDir)) ||
        !engine.scenes().switchTo(engine.scenes().indexOf(sceneName))) {
        state.SkipWithError(corner ? "the city corner does not load" : "Proving Ground does not load");
        return;
    }
    sk::Window window;
    sk::WindowConfig wc;
    wc.vsync = false;
    wc.api = api;
    std::string error;
    if (!window.open(wc, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sk::RendererSettings settings{config.contentDir};
    settings.shadows = shadows;
    settings.renderScale = static_cast<float>(state.range(1)) / 100.0f;
    sk::Renderer renderer(engine, window, settings);
    benchcity::CityLoad cityLoad;
    float seconds = 0;
    if (!renderer.init(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<float> frames, cpu, walk, wall;
    frames.reserve(static_cast<size_t>(g_frames));
    cpu.reserve(static_cast<size_t>(g_frames));
    walk.reserve(static_cast<size_t>(g_frames));
    wall.reserve(static_cast<size_t>(g_frames));
    std::vector<float> engineMs;
    engineMs.reserve(static_cast<size_t>(g_frames) + 64);
    auto frame = [&](float* frameMs, float* cpuMs, uint64_t* allocs) {
        const auto t0 = std::chrono::steady_clock::now();
        if (city) cityLoad.drive(seconds += 1.0f / 60.0f);
        engine.frame(1.0f / 60.0f);
        if (frameMs)
            engineMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const uint64_t before = skalloc::allocations();
        renderer.draw();
        if (allocs) *allocs += skalloc::allocations() - before;
        if (!g_screenshot.empty() && frameMs && frames.size() + 1 == static_cast<size_t>(g_frames)) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            std::string err;
            if (window.readPixels(rgba, w, h)) sk::writePng(g_screenshot, rgba.data(), w, h, err);
        }
        window.swap();
        window.finish();
        if (frameMs) *frameMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (cpuMs) *cpuMs = renderer.stats().cpuMs;
    };
    if (shadows)
        for (sk::Light* l : engine.findAllOfType<sk::Light>()) l->shadows = true;
    if (state.range(0) & kAllCells)
        for (sk::VisibilityCells* v : engine.findAllOfType<sk::VisibilityCells>()) v->setEnabled(false);
    // Past the objective dialog, so the HUD and the driving controls show.
    for (int i = 0; i < 30; ++i) frame(nullptr, nullptr, nullptr);
    if (sk::SceneObject* ok = engine.find("OkButton"))
        if (auto* b = ok->get<sk::Button>()) b->Press();
    for (int i = 0; i < 30; ++i) frame(nullptr, nullptr, nullptr);
    if (state.range(0) & kTrack) {
        // On the loop's north straight heading east, rolling, so the chase
        // camera (which follows the travel) swings in behind.
        sk::SceneObject* bus = engine.findWithTag("Player");
        if (!bus) {
            state.SkipWithError("Proving Ground has no bus tagged Player");
            return;
        }
        const sk::Vec3 at = bus->transform().position();
        bus->transform().setPosition(sk::Vec3(-150.0f, at.y, -203.0f));
        bus->transform().setRotation(sk::lookRotation(sk::Vec3(1, 0, 0)));
        frame(nullptr, nullptr, nullptr);
        if (auto* body = bus->get<sk::RigidBody>()) body->setVelocity(bus->transform().forward() * 9.0f);
        for (int i = 0; i < 120; ++i) frame(nullptr, nullptr, nullptr);
    }
    if (city) {
        if (sk::Camera* cam = sk::activeCamera(engine))
            cityLoad.build(engine, cam->transform().position(), cam->transform().forward(),
                           !(state.range(0) & kUnmerged));
        for (int i = 0; i < 10; ++i) frame(nullptr, nullptr, nullptr);
    }

    uint64_t allocs = 0;
    const double processCpu0 = processCpuMs();
    for (auto _ : state) {
        float f = 0, c = 0;
        frame(&f, &c, &allocs);
        frames.push_back(f);
        cpu.push_back(c);
        walk.push_back(renderer.stats().walkMs);
        wall.push_back(renderer.stats().wallMs);
        state.SetIterationTime(f / 1000.0);
    }
    const double processCpu = (processCpuMs() - processCpu0) / static_cast<double>(std::max<size_t>(frames.size(), 1));
    // Then a second, shorter run that waits for the GPU after every pass, for
    // what each pass costs (its total is a little above the frame above).
    renderer.settings().timePasses = true;
    using Passes = sk::RenderStats::Passes;
    const struct {
        const char* name;
        float Passes::*pass;
    } passes[] = {{"shadows", &Passes::shadows}, {"scene", &Passes::scene},     {"blobs", &Passes::blobs},
                  {"sky", &Passes::sky},         {"upscale", &Passes::upscale}, {"ui", &Passes::ui}};
    constexpr size_t kPasses = std::size(passes);
    std::vector<float> passWall[kPasses], passCpu[kPasses];
    for (int i = 0; i < std::min(g_frames, 120); ++i) {
        frame(nullptr, nullptr, nullptr);
        for (size_t k = 0; k < kPasses; ++k) {
            passWall[k].push_back(renderer.stats().passMs.*passes[k].pass);
            passCpu[k].push_back(renderer.stats().passCpuMs.*passes[k].pass);
        }
    }
    renderer.settings().timePasses = false;
    state.counters["process_cpu_ms"] = processCpu;
    for (size_t k = 0; k < kPasses; ++k) {
        state.counters[std::string(passes[k].name) + "_ms"] = median(passWall[k]);
        state.counters[std::string(passes[k].name) + "_cpu_ms"] = median(passCpu[k]);
    }
    const float med = median(frames);
    state.counters["fps"] = med > 0 ? 1000.0 / med : 0;
    state.counters["frame_ms_median"] = med;
    state.counters["renderer_cpu_ms"] = median(cpu);
    state.counters["renderer_own_ms"] = median(walk);
    state.counters["draw_wall_ms"] = median(wall);
    state.counters["engine_ms"] = median(engineMs);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<size_t>(frames.size(), 1));
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.SetLabel(std::string(window.glVersion()));
    ads::AdService::get().detach();
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise: the benchmark needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            g_screenshot = argv[i] + 13;
            continue;
        }
        if (std::strncmp(argv[i], "--content=", 10) == 0) {
            g_content = argv[i] + 10;
            continue;
        }
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            g_frames = std::max(1, std::atoi(argv[i] + 9));
            continue;
        }
        args.push_back(argv[i]);
    }
    const struct {
        const char* name;
        int flags;
        int scale;
    } cases[] = {{"BM_RenderProvingGround/gl", 0, 100},
                 {"BM_RenderProvingGround/gles", kGles, 100},
                 {"BM_RenderProvingGround/gl_shadows", kShadows, 100},
                 {"BM_RenderProvingGround/gl_scale75", 0, 75},
                 {"BM_RenderProvingGround/gl_track", kTrack, 100},
                 {"BM_RenderProvingGround/gles_track", kTrack | kGles, 100},
                 {"BM_RenderCity/gl", kCity, 100},
                 {"BM_RenderCity/gles", kCity | kGles, 100},
                 {"BM_RenderCity/gl_shadows", kCity | kShadows, 100},
                 {"BM_RenderCity/gl_unmerged", kCity | kUnmerged, 100},
                 {"BM_RenderCity/gl_scale75", kCity, 75},
                 {"BM_RenderCityCorner/gl", kCorner, 100},
                 {"BM_RenderCityCorner/gles", kCorner | kGles, 100},
                 {"BM_RenderCityCorner/gl_all_cells", kCorner | kAllCells, 100},
                 {"BM_RenderCityCorner/gles_all_cells", kCorner | kAllCells | kGles, 100}};
    for (const auto& c : cases)
        benchmark::RegisterBenchmark(c.name, BM_RenderProvingGround)
            ->Args({c.flags, c.scale})->Iterations(g_frames)->UseManualTime()->Unit(benchmark::kMillisecond);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
