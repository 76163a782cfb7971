// Scripted players.
#include "bots/player.h"

#include <map>

#include "bots/play_bot.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_rect.h"
#include "bots/routes/ballrun_routes.h"
#include "bots/routes/proving_ground.h"
#include "bots/soak_bot.h"
#include "bots/menu_bots.h"
#include "bots/routes/bus_routes.h"
#include "bots/routes/foot_routes.h"

namespace sktools {

using namespace sk;

bool Player::isShown(std::string_view control) const { return engine_.find(control) != nullptr; }

// A control on the canvas is pressed where a person would touch it, its centre,
// through the pointer router: whatever covers it (an advert, a panel) takes the
// touch instead, as it would from a finger. Objects without a rectangle get
// the event directly.
bool Player::send(std::string_view control, UiEvent::Kind kind, Vec2 at) {
    // Looked up by path on each call rather than cached, so a script can go on using the same
    // names after a scene load.
    SceneObject* o = engine_.find(control);
    if (!o) {
        log().printError("bot: '", control, "' is not on screen");
        return false;
    }
    UiPointer& pointer = engine_.ui().pointer();
    if (UiRect* rect = o->get<UiRect>()) {
        // A zero position stands for the centre, except in a drag, where it is taken as the point
        // itself.
        Vec2 p = kind == UiEvent::PointerDrag || at != Vec2(0) ? at : rect->center();
        switch (kind) {
            case UiEvent::Click:
                pointer.pointerDown(kTapPointer, p);
                pointer.pointerUp(kTapPointer, p);
                break;
            case UiEvent::PointerDown: pointer.pointerDown(pointerFor(control), p); break;
            case UiEvent::PointerDrag: pointer.pointerMove(pointerFor(control), p); break;
            case UiEvent::PointerUp: pointer.pointerUp(pointerFor(control), p); break;
            default: break;
        }
        // True means the pointer event was sent, not that this control received it: something
        // lying over it may have taken the touch.
        return true;
    }
    UiEvent e;
    e.kind = kind;
    e.position = at;
    int receivers = 0;
    for (auto& c : o->components()) {
        if (!c->isActiveAndEnabled()) continue;
        engine_.queueUiEvent(*c, e);
        ++receivers;
    }
    if (!receivers) log().printError("bot: '", control, "' takes no pointer events");
    return receivers > 0;
}

// A control's pointer number is its index in held_ plus kFirstHoldPointer. Entries are never
// removed, so the release goes out on the same number as the press, and a later hold reuses it.
// With the accelerator held first and the left button second, they get 91 and 92. Taps use 90, so
// they don't disturb a held control.
int Player::pointerFor(std::string_view control) {
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i] == control) return kFirstHoldPointer + static_cast<int>(i);
    held_.emplace_back(control);
    return kFirstHoldPointer + static_cast<int>(held_.size() - 1);
}

bool Player::press(std::string_view control) { return send(control, UiEvent::Click, Vec2(0)); }
bool Player::hold(std::string_view control, Vec2 at) { return send(control, UiEvent::PointerDown, at); }
bool Player::drag(std::string_view control, Vec2 to) { return send(control, UiEvent::PointerDrag, to); }
bool Player::release(std::string_view control, Vec2 at) { return send(control, UiEvent::PointerUp, at); }

// Counts scaled game time, so the wait stretches when the game slows down. The small slack keeps a
// rounding error in the sum from costing one more frame.
PlayerWait Player::waitSeconds(float seconds) {
    double until = engine_.time().time + seconds;
    Engine* e = &engine_;
    return PlayerWait{[e, until] { return e->time().time >= until - 1e-9; }};
}

PlayerWait Player::waitRealSeconds(float seconds) {
    double until = engine_.time().unscaledTime + seconds;
    Engine* e = &engine_;
    return PlayerWait{[e, until] { return e->time().unscaledTime >= until - 1e-9; }};
}

// A negative count is treated as zero. Called at frame 100 with 2, the wait is over once the
// counter reads 102.
PlayerWait Player::waitFrames(int frames) {
    uint64_t until = engine_.time().frameCount + static_cast<uint64_t>(frames > 0 ? frames : 0);
    Engine* e = &engine_;
    return PlayerWait{[e, until] { return e->time().frameCount >= until; }};
}

// The condition is tested before the deadline, so one that comes true on the last check still
// counts as met. The deadline uses unscaled time and therefore runs out even while game time
// stands still. Running out also resumes the script, which must ask timedOut() to tell the two
// apart; the flag is never cleared afterwards.
PlayerWait Player::waitUntil(std::function<bool()> condition, float timeout) {
    double giveUp = engine_.time().unscaledTime + timeout;
    Engine* e = &engine_;
    Player* self = this;
    return PlayerWait{[e, self, giveUp, condition = std::move(condition)] {
        if (condition()) return true;
        if (e->time().unscaledTime >= giveUp) {
            self->timedOut_ = true;
            log().error("bot: gave up waiting");
            return true;
        }
        return false;
    }};
}

// player_ must be declared before task_, because the script receives a reference to it here. A
// coroutine script is created suspended and runs nothing until the first beginFrame, but a plain
// function such as playLevel runs now and chooses its route at this moment.
BotRunner::BotRunner(Engine& engine, BotScript script) : engine_(engine), player_(engine), task_(script(player_)) {
    engine_.addFrameListener(this);
}

BotRunner::~BotRunner() { engine_.removeFrameListener(this); }

void BotRunner::beginFrame() {
    auto h = task_.handle();
    if (finished_ || !h) return;
    auto& p = h.promise();
    if (started_ && p.ready && !p.ready()) return;
    started_ = true;
    // Cleared before resuming, since the script's next co_await stores its new condition in the
    // same place during the resume.
    p.ready = nullptr;
    h.resume();
    // An exception in the script doesn't leave resume(); the promise stores it. It is rethrown
    // here to get at its message, and the bot then counts as both finished and stopped, which
    // makes gaveUp() true.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log().printError("bot stopped: ", e.what());
        }
        p.error = nullptr;
        finished_ = true;
        stopped_ = true;
    }
    if (h.done()) finished_ = true;
}

// Built on first use, so bots can be registered at any point. The transparent comparison lets
// findBot search with a string_view without making a string.
static std::map<std::string, BotScript, std::less<>>& bots() {
    static std::map<std::string, BotScript, std::less<>> b;
    return b;
}

void registerBot(std::string name, BotScript script) { bots()[std::move(name)] = script; }

BotScript findBot(std::string_view name) {
    auto it = bots().find(name);
    return it == bots().end() ? nullptr : it->second;
}

std::vector<std::string> botNames() {
    std::vector<std::string> out;
    for (auto& [k, v] : bots()) out.push_back(k);
    return out;
}

namespace {
// Presses nothing: the scene runs on its own.
PlayerTask idle(Player& p) { co_await p.waitFrames(1); }

// Starts a level, lets its clock run out, and goes home from the failure screen.
PlayerTask letTheClockRunOut(Player& p) {
    co_await p.waitUntil([&] { return p.isShown("Canvas/ObjectiveDialog/OkButton"); }, 10);
    co_await p.waitRealSeconds(0.5f);
    p.press("Canvas/ObjectiveDialog/OkButton");
    // The long limit is in real seconds and has to outlast the level's own clock.
    co_await p.waitUntil([&] { return p.isShown("Canvas/LevelFail/Home"); }, 900);
    co_await p.waitRealSeconds(1);
    p.press("Canvas/LevelFail/Home");
    co_await p.waitRealSeconds(1);
}
// Starts the level and drives: full accelerator for 20 s with a little left
// steer after 10 s, then brakes to a stop.
PlayerTask driveAround(Player& p) {
    co_await p.waitUntil([&] { return p.isShown("Canvas/ObjectiveDialog/OkButton"); }, 10);
    co_await p.waitRealSeconds(0.5f);
    p.press("Canvas/ObjectiveDialog/OkButton");
    co_await p.waitSeconds(1);
    // A hold lasts until its release, across the waits between them: the accelerator stays down
    // for 10 + 2 + 8 = 20 game seconds, with the left button down from second 10 to 12.
    p.hold("Canvas/Hud/Accelerator");
    co_await p.waitSeconds(10);
    p.hold("Canvas/Hud/LeftButton");
    co_await p.waitSeconds(2);
    p.release("Canvas/Hud/LeftButton");
    co_await p.waitSeconds(8);
    p.release("Canvas/Hud/Accelerator");
    p.hold("Canvas/Hud/Brake");
    co_await p.waitSeconds(8);
    p.release("Canvas/Hud/Brake");
}
}  // namespace

// Has to run before findBot or botNames is used. It also fills the route table that "play"
// searches, without which that bot would find no route and give up.
void registerStandardBots() {
    registerBot("idle", &idle);
    registerBot("timeout", &letTheClockRunOut);
    registerBot("drive", &driveAround);
    registerBot("play", &playLevel);
    registerBot("soak", &soak);
    registerMenuBots();
    registerBallrunRoutes();
    registerProvingGroundRoute();
    registerBusRoutes();
    registerFootRoutes();
}

}  // namespace sktools
