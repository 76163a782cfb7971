// Scripted players: bots that play the game headless as a person would. A bot
// presses on-screen controls through the same UI events a pointer produces
// (press, hold, release, drag), waits on game time, real time or a condition,
// and reads only what a person sees (controls shown on screen) or the scene holds.
//
//     sktools::PlayerTask pressOk(sktools::Player& p) {
//         co_await p.waitUntil([&] { return p.isShown("Canvas/Objective/Ok"); }, 10);
//         p.press("Canvas/Objective/Ok");
//         co_await p.waitSeconds(2);
//     }
//
// Bots live across scene loads; the runner resumes them at the start of each
// frame, so a press is handled in that frame's handler phase.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace sktools {

class PlayerTask {
public:
    struct promise_type {
        std::function<bool()> ready;  // resume when true
        std::exception_ptr error;
        PlayerTask get_return_object() {
            return PlayerTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;
    PlayerTask() = default;
    explicit PlayerTask(Handle h) : h_(h) {}
    PlayerTask(PlayerTask&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    PlayerTask& operator=(PlayerTask&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~PlayerTask() {
        if (h_) h_.destroy();
    }
    Handle handle() const { return h_; }

private:
    Handle h_;
};

struct PlayerWait {
    std::function<bool()> ready;
    bool await_ready() const { return false; }
    void await_suspend(PlayerTask::Handle h) { h.promise().ready = std::move(ready); }
    void await_resume() const noexcept {}
};

class Player {
public:
    explicit Player(sk::Engine& engine) : engine_(engine) {}
    sk::Engine& engine() { return engine_; }

    // Controls by path ("Canvas/Pause/Resume") or name, among objects shown
    // (active in the hierarchy). Each returns false and logs if the control is
    // not shown. A press is a tap at the control's centre; hold / drag /
    // release keep one pointer per control, so several can be held at once.
    // `at` (reference pixels) overrides the centre.
    bool press(std::string_view control);
    bool hold(std::string_view control, sk::Vec2 at = sk::Vec2(0));
    bool drag(std::string_view control, sk::Vec2 to);
    bool release(std::string_view control, sk::Vec2 at = sk::Vec2(0));
    bool isShown(std::string_view control) const;
    sk::SceneObject* find(std::string_view control) const { return engine_.find(control); }

    // Waits. Seconds are game seconds (scaled) or real ones; a condition gives up
    // after `timeout` real seconds (logging it) so a stuck bot cannot hang a run.
    PlayerWait waitSeconds(float seconds);
    PlayerWait waitRealSeconds(float seconds);
    PlayerWait waitFrames(int frames);
    PlayerWait waitUntil(std::function<bool()> condition, float timeout = 60);

    bool timedOut() const { return timedOut_; }

private:
    bool send(std::string_view control, sk::UiEvent::Kind kind, sk::Vec2 at);
    int pointerFor(std::string_view control);  // one pointer per held control
    static constexpr int kTapPointer = 90;
    static constexpr int kFirstHoldPointer = 91;
    sk::Engine& engine_;
    std::vector<std::string> held_;
    bool timedOut_ = false;
};

using BotScript = PlayerTask (*)(Player&);

// Runs one bot over the engine's frames.
class BotRunner : public sk::FrameListener {
public:
    BotRunner(sk::Engine& engine, BotScript script);
    ~BotRunner() override;
    void beginFrame() override;
    bool finished() const { return finished_; }
    // A wait of the bot ran out, or the bot stopped on an error: it did not
    // get where its script meant to go.
    bool gaveUp() const { return player_.timedOut() || stopped_; }

private:
    sk::Engine& engine_;
    Player player_;
    PlayerTask task_;
    bool started_ = false;
    bool finished_ = false;
    bool stopped_ = false;
};

// Bots by name for --bot.
void registerBot(std::string name, BotScript script);
BotScript findBot(std::string_view name);
std::vector<std::string> botNames();
void registerStandardBots();

}  // namespace sktools
