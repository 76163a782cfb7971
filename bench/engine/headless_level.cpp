// A headless level: Proving Ground played by the drive bot at fixed frames of
// 1/60 s, as `skarrowdelve --headless --bot drive` runs it, with a save file on
// disk. Each iteration loads the scene (not timed) and runs 80 game seconds,
// before the level's clock runs out. Counters: game seconds per wall-clock
// second (realtime_factor) and per second of the process's CPU time, all
// threads (cpu_factor: the figure to trust on a busy machine), and the syncs
// the save store made per 600 game seconds (two per save).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <ctime>
#include <unistd.h>

#include "ads/ad_service.h"
#include "bots/player.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFrames = 80 * 60;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HeadlessLevel(benchmark::State& state) {
    sk::log().setStdout(false);
    skapp::registerGameTypes();
    sktools::registerStandardBots();
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("sk-bench-level-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);

    sk::EngineConfig config;
    config.contentDir = SK_DEFAULT_CONTENT_DIR;
    config.savePath = dir + "/save.json";
    {
        sk::Engine engine(config);
        ads::AdService::get().attach(engine);
        const int scene = engine.scenes().loadBuildList(config.contentDir + "/build.json")
                              ? engine.scenes().indexOf("Proving Ground")
                              : -1;
        double runSeconds = 0, cpuSeconds = 0, gameSeconds = 0;
        uint64_t saves = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (scene < 0 || !engine.scenes().switchTo(scene)) {
                state.SkipWithError("cannot load Proving Ground");
                break;
            }
            auto bot = std::make_unique<sktools::BotRunner>(engine, sktools::findBot("drive"));
            engine.store().waitForWriter();  // the scene switch's save is not the level's
            const uint64_t savesBefore = engine.store().filesWritten();
            state.ResumeTiming();

            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = processCpuSeconds();
            for (int i = 0; i < kFrames; ++i) engine.frame(kFrame);
            const double cpuEnd = processCpuSeconds();
            const auto end = std::chrono::steady_clock::now();

            state.PauseTiming();
            engine.store().waitForWriter();
            saves += engine.store().filesWritten() - savesBefore;
            runSeconds += std::chrono::duration<double>(end - start).count();
            cpuSeconds += cpuEnd - cpuStart;
            gameSeconds += kFrames * static_cast<double>(kFrame);
            bot.reset();
            state.ResumeTiming();
        }
        state.counters["realtime_factor"] = runSeconds > 0 ? gameSeconds / runSeconds : 0;
        state.counters["cpu_factor"] = cpuSeconds > 0 ? gameSeconds / cpuSeconds : 0;
        state.counters["fsyncs_per_600s"] = gameSeconds > 0 ? 2.0 * static_cast<double>(saves) * 600 / gameSeconds : 0;
        ads::AdService::get().detach();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
