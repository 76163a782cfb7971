// skarrowdelve: the game. Until the window layer exists it runs headless and says so.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "ads/ad_service.h"
#include "bots/player.h"
#include "engine/engine.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "options.h"

namespace {
std::atomic<bool> g_interrupted{false};
void onSignal(int) { g_interrupted = true; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    skapp::ParseResult parsed = skapp::parseOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "skarrowdelve: %s\n%s", parsed.error.c_str(), skapp::usage().c_str());
        return 2;
    }
    skapp::Options opt = *parsed.options;
    if (opt.help) {
        std::fputs(skapp::usage().c_str(), stdout);
        return 0;
    }
    skapp::registerGameTypes();
    sktools::registerStandardBots();

    sktools::BotScript bot = nullptr;
    if (!opt.bot.empty()) {
        bot = sktools::findBot(opt.bot);
        if (!bot) {
            std::string known;
            for (auto& n : sktools::botNames()) known += " " + n;
            std::fprintf(stderr, "skarrowdelve: unknown bot '%s' (known:%s)\n%s", opt.bot.c_str(), known.c_str(),
                         skapp::usage().c_str());
            return 2;
        }
    }

    if (!opt.headless) {
        std::puts("The game window is not built yet: running headless (see README).");
        opt.headless = true;
        if (opt.seconds < 0) opt.seconds = 10;
    }

    sk::EngineConfig config;
    config.contentDir = opt.contentDir.empty() ? std::string(SK_DEFAULT_CONTENT_DIR) : opt.contentDir;
    config.savePath = opt.savePath.empty() ? sk::SaveStore::defaultPath() : opt.savePath;
    config.seed = opt.seed;
    config.recordUrls = opt.headless;
    sk::Engine engine(config);
    if (opt.adsSettings.empty())
        ads::AdService::get().attach(engine);
    else
        ads::AdService::get().attach(engine, opt.adsSettings);

    const std::string buildList = config.contentDir + "/build.json";
    if (!engine.scenes().loadBuildList(buildList)) {
        std::fprintf(stderr, "skarrowdelve: cannot start without the build list %s\n", buildList.c_str());
        return 1;
    }
    int first = 0;
    if (!opt.scene.empty()) {
        first = engine.scenes().indexOf(opt.scene);
        if (first < 0) {
            std::fprintf(stderr, "skarrowdelve: no scene named '%s' in %s\n%s", opt.scene.c_str(), buildList.c_str(),
                         skapp::usage().c_str());
            return 2;
        }
    }
    if (!engine.scenes().switchTo(first)) {
        std::fprintf(stderr, "skarrowdelve: the scene '%s' could not be loaded (see the log above)\n",
                     engine.scenes().nameAt(first).c_str());
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::unique_ptr<sktools::BotRunner> runner;
    if (bot) runner = std::make_unique<sktools::BotRunner>(engine, bot);

    const float dt = 1.0f / 60.0f;
    const long long frames = opt.seconds < 0 ? -1 : static_cast<long long>(opt.seconds / dt + 0.5);
    for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested() && !g_interrupted; ++i)
        engine.frame(dt);
    engine.store().flushAndWait();
    return 0;
}
