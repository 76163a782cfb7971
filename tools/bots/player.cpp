// Scripted players.
#include "bots/player.h"

#include <map>

namespace sktools {

using namespace sk;

bool Player::isShown(std::string_view control) const { return engine_.find(control) != nullptr; }

bool Player::send(std::string_view control, UiEvent::Kind kind, Vec2 at) {
    SceneObject* o = engine_.find(control);
    if (!o) {
        log().printError("bot: '", control, "' is not on screen");
        return false;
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

bool Player::press(std::string_view control) { return send(control, UiEvent::Click, Vec2(0)); }
bool Player::hold(std::string_view control, Vec2 at) { return send(control, UiEvent::PointerDown, at); }
bool Player::drag(std::string_view control, Vec2 to) { return send(control, UiEvent::PointerDrag, to); }
bool Player::release(std::string_view control, Vec2 at) { return send(control, UiEvent::PointerUp, at); }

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

PlayerWait Player::waitFrames(int frames) {
    uint64_t until = engine_.time().frameCount + static_cast<uint64_t>(frames > 0 ? frames : 0);
    Engine* e = &engine_;
    return PlayerWait{[e, until] { return e->time().frameCount >= until; }};
}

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
    p.ready = nullptr;
    h.resume();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log().printError("bot stopped: ", e.what());
        }
        p.error = nullptr;
        finished_ = true;
    }
    if (h.done()) finished_ = true;
}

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
}  // namespace

void registerStandardBots() { registerBot("idle", &idle); }

}  // namespace sktools
