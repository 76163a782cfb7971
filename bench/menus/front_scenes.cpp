// The front end's scenes: each scene of the build list that the menus open,
// read, validated and built by a switch to it (models already in the shared
// cache after the first, as when the player moves between screens); and the
// splash played to the main menu's first frame at 60 frames a second, its
// clip included (3.2 s of game time), which is the wait a player sees.
#include <benchmark/benchmark.h>

#include "ads/ad_service.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "game_types.h"

namespace {

const char* const kScenes[] = {"Splash", "MainMenu 1", "LevelSelection", "MainMenu", "Environment Selection", "BusSelection"};

sk::EngineConfig config() {
    sk::EngineConfig c;
    c.contentDir = SK_DEFAULT_CONTENT_DIR;
    return c;
}

void BM_MenuSceneLoad(benchmark::State& state) {
    sk::log().setStdout(false);
    skapp::registerGameTypes();
    sk::Engine engine(config());
    ads::AdService::get().attach(engine);
    const char* name = kScenes[state.range(0)];
    state.SetLabel(name);
    const int index = engine.scenes().loadBuildList(engine.config().contentDir + "/build.json")
                          ? engine.scenes().indexOf(name)
                          : -1;
    if (index < 0) {
        state.SkipWithError("not in this build list");
        ads::AdService::get().detach();
        return;
    }
    for (auto _ : state) {
        if (!engine.scenes().switchTo(index)) {
            state.SkipWithError("cannot be built");
            break;
        }
        engine.frame(1.0f / 60);  // the first frame: creation and first-frame hooks
    }
    ads::AdService::get().detach();
}
BENCHMARK(BM_MenuSceneLoad)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SplashToMainMenu(benchmark::State& state) {
    sk::log().setStdout(false);
    skapp::registerGameTypes();
    sk::Engine engine(config());
    ads::AdService::get().attach(engine);
    const bool listed = engine.scenes().loadBuildList(engine.config().contentDir + "/build.json");
    const int splash = listed ? engine.scenes().indexOf("Splash") : -1;
    int frames = 0;
    for (auto _ : state) {
        if (splash < 0 || !engine.scenes().switchTo(splash)) {
            state.SkipWithError("no splash");
            break;
        }
        frames = 0;
        while (engine.scenes().activeName() != "MainMenu 1" && frames < 60 * 10) {
            engine.frame(1.0f / 60);
            ++frames;
        }
        engine.frame(1.0f / 60);
    }
    state.counters["frames"] = frames;
    ads::AdService::get().detach();
}
BENCHMARK(BM_SplashToMainMenu)->Unit(benchmark::kMillisecond);

}  // namespace
