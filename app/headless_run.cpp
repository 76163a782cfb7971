/*
 * Steps the engine through fixed frames without a window, then turns the state it ends in into two
 * report lines and an exit status. Saves are flushed once the loop is over, and the level result
 * is read again after that, so both lines describe the same final state.
 */
#include "headless_run.h"

#include <cmath>
#include <cstdio>

#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "play/level_result.h"
#include "state/keys.h"
#include "state_hash.h"

namespace skapp {

namespace {

const char* outcomeName(play::LevelOutcome o) {
    switch (o) {
        case play::LevelOutcome::Won: return "won";
        case play::LevelOutcome::Lost: return "lost";
        default: return "unfinished";
    }
}

std::string resultLine(sk::Engine& engine, const play::LevelResult& r) {
    std::string line = std::string("result: ") + outcomeName(r.outcome) + " scene=" + engine.scenes().activeName();
    if (!r.hasController) return line + " level=- time_left=- stars=-";
    char buf[96];
    // The key's number is one above the result's level: level 0 reads the stars kept under 1.
    const int stars = engine.store().getInt(state::levelStarsKey(r.level + 1), 0);
    // Two decimals, and no "-0.00" for a clock that ran a hair past zero.
    double left = std::round(static_cast<double>(r.timeLeft) * 100) / 100;
    // A clock at -0.004 rounds to negative zero, which compares equal to 0 and is replaced by a
    // plain 0 here.
    if (left == 0) left = 0;
    std::snprintf(buf, sizeof buf, " level=%d time_left=%.2f stars=%d", r.level, left, stars);
    return line + buf;
}

}  // namespace

HeadlessReport runHeadless(sk::Engine& engine, const Options& opt, sktools::BotRunner* bot,
                           const std::atomic<bool>& interrupted) {
    const float dt = 1.0f / opt.fps;
    // 2 seconds at 60 fps make 120 frames; a negative time becomes -1, no limit.
    const long long frames = opt.seconds < 0 ? -1 : std::llround(static_cast<double>(opt.seconds) * opt.fps);
    for (long long i = 0; (frames < 0 || i < frames) && !engine.quitRequested() && !interrupted; ++i) {
        engine.frame(dt);
        if (!bot) continue;
        if (play::levelResult(engine).outcome != play::LevelOutcome::None) break;
        // Without a time limit a bot that is done has nothing left to wait for.
        if (frames < 0 && bot->finished()) break;
    }
    engine.store().flushAndWait();

    const play::LevelResult r = play::levelResult(engine);
    HeadlessReport report;
    report.stateLine = stateLine(engine);
    report.resultLine = resultLine(engine, r);
    // Without a bot the status stays 0, whatever the level's outcome.
    if (bot) {
        if (r.outcome == play::LevelOutcome::Lost)
            report.status = 1;
        else if (r.outcome == play::LevelOutcome::None && bot->gaveUp())
            report.status = 1;
    }
    return report;
}

}  // namespace skapp
