// skarrowdelve: the game, in a window (or headless with --headless).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ad_view.h"
#include "ads/ad_service.h"
#include "bots/player.h"
#include "engine/engine.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/window/events.h"
#include "engine/window/input_router.h"
#include "engine/window/renderer.h"
#include "engine/window/sdl_audio.h"
#include "engine/window/window.h"
#include "game_types.h"
#include "headless_run.h"
#include "options.h"

namespace {
// Polled by the window loop and the headless loop, so an interrupt ends the run between frames and
// the closing flush of the saves still happens.
std::atomic<bool> g_interrupted{false};
void onSignal(int) { g_interrupted = true; }

// The game in its window until the player closes it (or, with --screenshot,
// until the asked-for frame is written).
int runWindow(sk::Engine& engine, const skapp::Options& opt, const std::string& contentDir) {
    const bool screenshot = !opt.screenshot.empty();
    sk::WindowConfig wc;
    wc.fullscreen = opt.fullscreen;
    wc.width = opt.windowWidth;
    wc.height = opt.windowHeight;
    wc.api = opt.gles ? sk::GraphicsApi::Gles : sk::GraphicsApi::Desktop;
    // A screenshot run steps fixed frames, so waiting for the display's refresh would only slow it
    // down.
    wc.vsync = !screenshot;
    sk::Window window;
    std::string error;
    if (!window.open(wc, error)) {
        std::fprintf(stderr, "skarrowdelve: %s\n", error.c_str());
        return 1;
    }
    engine.log().print("window: ", window.videoDriver(), ", ", window.glVersion(), ", ", window.glRenderer());
    sk::RendererSettings settings{contentDir};
    settings.renderScale = opt.renderScale;
    settings.shadows = opt.sunShadows;
    sk::Renderer renderer(engine, window, settings);
    if (!renderer.init(error)) {
        std::fprintf(stderr, "skarrowdelve: the renderer cannot start: %s\n", error.c_str());
        return 1;
    }
    skapp::AdView adView;
    // The renderer is given a pointer to a local that is destroyed before it, so the overlay has
    // to be removed again once the loop ends.
    renderer.addOverlay(&adView);
    renderer.listen(true);

    sk::SdlAudio audio;
    // Nobody hears a screenshot run or a window on no display.
    audio.open(engine, contentDir + "/sounds", screenshot || window.isOffscreen());
    audio.preload();

    sk::BindingsLoad bindings = sk::loadBindings(contentDir);
    sk::InputRouter router(engine, bindings.bindings);
    router.setKeyFilter([](int code) { return ads::AdService::get().handleKey(code); });
    // Gives the router the window's size before the first events are pumped.
    router.windowResized(sk::Vec2(static_cast<float>(window.width()), static_cast<float>(window.height())));
    sk::EventPump pump(window);

    using Clock = std::chrono::steady_clock;
    // Without --frames the option is still -1, and the first frame is taken.
    const int shotFrame = opt.frames > 0 ? opt.frames : 1;
    // Counts 60 frames to the second, rounded to the nearest: 2.5 seconds give 150. With 0 one
    // frame still runs, because the limit is tested after the frame.
    const long long lastFrame = opt.seconds < 0 ? -1 : static_cast<long long>(opt.seconds * 60.0f + 0.5f);
    auto previous = Clock::now();
    int status = 0;
    // Counting starts at 1 to match the numbering of --frames.
    for (long long frame = 1; !engine.quitRequested() && !g_interrupted; ++frame) {
        const auto start = Clock::now();
        sk::PumpResult events = pump.pump(router);
        if (events.quit) break;
        if (events.toggleFrameTimes) renderer.toggleFrameTimes();
        // Screenshots step fixed frames (1/fps) so the same frame number shows
        // the same picture; play follows the clock, a hitch counted as 1/10 s at most.
        float dt = 1.0f / opt.fps;
        // The lower bound keeps the step above zero on the first pass, when `previous` was taken
        // only a moment before `start`. A stall of 0.4 s moves the game on by 0.1 s, so play slows
        // down instead of leaping ahead.
        if (!screenshot) dt = std::clamp(std::chrono::duration<float>(start - previous).count(), 0.0005f, 0.1f);
        previous = start;
        // Input is updated before the engine's frame, so that the frame can act on the events
        // pumped just above; the audio update follows it.
        router.update(dt);
        engine.frame(dt);
        audio.update();
        // The pixels are read before swap(), since the back buffer's contents are undefined once
        // it has been swapped.
        if (screenshot && frame == shotFrame) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            if (!window.readPixels(rgba, w, h) || !sk::writePng(opt.screenshot, rgba.data(), w, h, error)) {
                // Only writePng() is given the error string, so an empty one means that reading
                // the pixels failed.
                std::fprintf(stderr, "skarrowdelve: %s\n", error.empty() ? "cannot read the frame back" : error.c_str());
                status = 1;
            } else {
                engine.log().print("screenshot: ", opt.screenshot, " (frame ", frame, ", ", w, "x", h, ")");
            }
            break;
        }
        window.swap();
        // The first figure spans event pumping to the end of swap(), so with vsync on it includes
        // the wait for the display.
        renderer.clock().record(std::chrono::duration<float, std::milli>(Clock::now() - start).count(),
                                renderer.stats().cpuMs);
        if (lastFrame >= 0 && frame >= lastFrame) break;
    }
    // The engine belongs to the caller and outlives this function, so the renderer and the audio
    // are detached from it before they are destroyed. The flush then waits for saves made during
    // the last frames.
    renderer.listen(false);
    renderer.removeOverlay(&adView);
    audio.close();
    engine.store().flushAndWait();
    return status;
}

// Builds the engine and runs the game. A headless run leaves its closing lines
// in `report`, to be printed once the engine is gone.
int runGame(const skapp::Options& opt, sktools::BotScript bot, std::optional<skapp::HeadlessReport>& report) {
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
        // A name that is not in the build list is a usage error and exits with 2; a listed scene
        // that fails to load exits with 1 further down.
        if (first < 0) {
            std::fprintf(stderr, "skarrowdelve: no scene named '%s' in %s\n%s", opt.scene.c_str(), buildList.c_str(),
                         skapp::usage().c_str());
            return 2;
        }
    }
    // Before the first scene is built: its creation hooks already read the store.
    skapp::applyStoreSettings(engine.store(), opt.settings);
    if (!engine.scenes().switchTo(first)) {
        std::fprintf(stderr, "skarrowdelve: the scene '%s' could not be loaded (see the log above)\n",
                     engine.scenes().nameAt(first).c_str());
        return 1;
    }

    // The handlers go in after the first scene has loaded, so until then an interrupt keeps its
    // default action instead of setting a flag that no loop is polling yet.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Declared after the engine it refers to, so it is destroyed first.
    std::unique_ptr<sktools::BotRunner> runner;
    if (bot) runner = std::make_unique<sktools::BotRunner>(engine, bot);

    // This path leaves `report` empty, so main() prints no closing lines for a window run.
    if (!opt.headless) return runWindow(engine, opt, config.contentDir);

    report = skapp::runHeadless(engine, opt, runner.get(), g_interrupted);
    return report->status;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    skapp::ParseResult parsed = skapp::parseOptions(args);
    // A fault anywhere on the command line wins over --help, because a failed parse returns no
    // options at all.
    if (!parsed.options) {
        std::fprintf(stderr, "skarrowdelve: %s\n%s", parsed.error.c_str(), skapp::usage().c_str());
        return 2;
    }
    skapp::Options opt = *parsed.options;
    if (opt.help) {
        std::fputs(skapp::usage().c_str(), stdout);
        return 0;
    }
    // Both registrations must come first: the bot lookup below searches the registered bots, and
    // scene files loaded in runGame() may name the component types.
    skapp::registerGameTypes();
    sktools::registerStandardBots();

    sktools::BotScript bot = nullptr;
    if (!opt.bot.empty()) {
        bot = sktools::findBot(opt.bot);
        // Checked before the engine is built, so a misspelt name costs no loading time and the
        // message can list the known ones.
        if (!bot) {
            std::string known;
            for (auto& n : sktools::botNames()) known += " " + n;
            std::fprintf(stderr, "skarrowdelve: unknown bot '%s' (known:%s)\n%s", opt.bot.c_str(), known.c_str(),
                         skapp::usage().c_str());
            return 2;
        }
    }

    std::optional<skapp::HeadlessReport> report;
    const int status = runGame(opt, bot, report);
    if (report) {
        // After the teardown, so that these stay the last lines of the run.
        sk::log().info(report->stateLine);
        sk::log().info(report->resultLine);
    }
    return status;
}
