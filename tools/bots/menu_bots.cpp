#include "bots/menu_bots.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "bots/play_bot.h"
#include "bots/player.h"
#include "engine/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/scene_link.h"
#include "engine/save_store.h"
#include "engine/ui/widgets.h"
#include "state/keys.h"
#include "state/scenes.h"

namespace sktools {

namespace {

// The path from a root, as Player presses it.
std::string pathOf(const sk::SceneObject& o) {
    std::string p = o.name();
    for (const sk::SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

// A button shown on screen whose click calls `type`.`op` (with an int
// argument when given); empty if there is none.
std::string buttonFor(Player& p, const char* type, const char* op, int intArg = -1) {
    std::string found;
    p.engine().forEachObject([&](sk::SceneObject& o) {
        if (!found.empty() || !o.activeInHierarchy()) return;
        sk::Button* b = o.get<sk::Button>();
        if (!b) return;
        for (const sk::Binding& bind : b->onClick) {
            if (type && bind.type != type) continue;
            if (op && bind.operation != op) continue;
            if (intArg >= 0 && (bind.arg.kind != sk::ArgKind::Int || bind.arg.i != intArg)) continue;
            found = pathOf(o);
            return;
        }
    });
    return found;
}

bool isMenu(const std::string& scene) {
    for (const char* menu : {"Splash", state::kSceneMainMenu1, state::kSceneMainMenu, state::kSceneLevelSelection,
                             state::kSceneEnvironmentSelection, state::kSceneBusSelection})
        if (scene == menu) return true;
    return false;
}

// Stops the bot: it cannot get where it set out to.
PlayerWait giveUp(Player& p) { return p.waitUntil([] { return false; }, 0); }

// A button shown on screen that opens `scene` through a scene link: its own
// scene or the binding's argument.
std::string linkTo(Player& p, const std::string& scene) {
    std::string found;
    p.engine().forEachObject([&](sk::SceneObject& o) {
        sk::Button* b = found.empty() && o.activeInHierarchy() ? o.get<sk::Button>() : nullptr;
        if (!b) return;
        for (const sk::Binding& bind : b->onClick) {
            if (bind.type != "SceneLink") continue;
            const sk::SceneLink* link = bind.target ? bind.target->get<sk::SceneLink>() : nullptr;
            const bool named = bind.operation == "OpenNamed" && bind.arg.kind == sk::ArgKind::String && bind.arg.s == scene;
            if (named || (bind.operation == "Open" && link && link->scene == scene)) {
                found = pathOf(o);
                return;
            }
        }
    });
    return found;
}

PlayerWait sceneIsNot(Player& p, std::string scene, float timeout = 30) {
    sk::Engine* e = &p.engine();
    return p.waitUntil([e, scene] { return e->scenes().activeName() != scene; }, timeout);
}

// Another script run as part of this one, frame by frame, to its end.
struct Part {
    PlayerTask task;
    std::exception_ptr error;
};

PlayerWait runToEnd(Player& p, const std::shared_ptr<Part>& part) {
    return p.waitUntil(
        [part] {
            auto h = part->task.handle();
            if (!h || h.done() || part->error) return true;
            auto& pr = h.promise();
            if (pr.ready && !pr.ready()) return false;
            pr.ready = nullptr;
            h.resume();
            if (pr.error) part->error = std::exchange(pr.error, nullptr);
            return h.done() || part->error != nullptr;
        },
        1e9f);
}

std::shared_ptr<Part> part(PlayerTask t) { return std::make_shared<Part>(Part{std::move(t), nullptr}); }

float cashShown(Player& p) {
    sk::SceneObject* o = p.find("Canvas/Cash/Value");
    return o ? std::stof("0" + o->require<sk::TextLabel>().text) : -1;
}

// The level selection grid: a locked level first (its lock takes the press),
// then level 1; the loading bar runs to 1 and the level takes over.
constexpr int kLoadPatience = 60;

PlayerTask gridLeg(Player& p) {
    co_await p.waitRealSeconds(0.5f);
    for (int n = 10; n >= 2; --n) {
        const std::string lock = "Canvas/Locks/Lock" + std::to_string(n);
        if (!p.isShown(lock)) continue;
        p.press("Canvas/Grid/Level" + std::to_string(n));
        co_await p.waitRealSeconds(0.5f);
        sk::log().print("bot: level ", n, " is locked; pressing it did ", p.isShown("Canvas/Grid") ? "nothing" : "something");
        break;
    }
    p.press("Canvas/Grid/Level1");
    sk::Engine* e = &p.engine();
    // The level's file is read on the loader thread in wall-clock time, which
    // a headless run's frames outpace by far: the patience here is the clock's.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLoadPatience);
    bool late = false;
    co_await p.waitUntil([e, &late, deadline] {
        if (e->scenes().activeName() != "LevelSelection") return true;
        late = std::chrono::steady_clock::now() > deadline;
        return late;
    }, 1e9f);
    if (late) {
        sk::log().printError("bot: level 1 was not loaded after ", kLoadPatience, " s");
        co_await giveUp(p);
        co_return;
    }
}

// The garage: a rewarded video for 500, bus 2 bought with it, then Select.
PlayerTask garageLeg(Player& p) {
    co_await p.waitRealSeconds(0.5f);
    const float before = cashShown(p);
    p.press("Canvas/Video");
    co_await p.waitUntil([&p, before] { return cashShown(p) >= before + 500; }, 60);
    sk::log().print("bot: the video paid, cash ", cashShown(p));
    co_await p.waitRealSeconds(0.5f);
    p.press("Canvas/RightArrow");
    co_await p.waitFrames(2);
    if (p.isShown("Canvas/BuyButton")) {
        p.press("Canvas/BuyButton");
        co_await p.waitUntil([&p] { return p.isShown("Canvas/BuyDialog/Yes"); }, 10);
        co_await p.waitRealSeconds(0.3f);
        p.press("Canvas/BuyDialog/Yes");
        co_await p.waitFrames(2);
    }
    // Select asks for the route's scene by name; one the build lacks is
    // refused and the garage stays under its "Loading" picture.
    const std::string route = state::levelSceneName(p.engine().store().getInt(state::kCurrentLevel, 0));
    const bool built = p.engine().scenes().indexOf(route) >= 0;
    p.press("Canvas/Select");
    if (!built) {
        co_await p.waitFrames(4);
        sk::log().printError("bot: Select asked for '", route, "', which is not in the build list");
        co_await giveUp(p);
        co_return;
    }
    co_await sceneIsNot(p, "BusSelection", 30);
}

PlayerTask menus(Player& p, bool routes) {
    sk::Engine& e = p.engine();
    for (int legs = 0; legs < 12; ++legs) {
        const std::string scene = e.scenes().activeName();
        if (scene == "Splash") {
            co_await sceneIsNot(p, scene, 30);
        } else if (scene == "MainMenu 1") {
            co_await p.waitRealSeconds(1);
            // The rate dialog may stand in the way: later.
            if (std::string later = buttonFor(p, "MainMenuScriptNew", "LaterButtonClicked"); !later.empty()) {
                p.press(later);
                co_await p.waitRealSeconds(0.5f);
            }
            const std::string go = routes ? linkTo(p, state::kSceneMainMenu)
                                          : buttonFor(p, "MainMenuScriptNew", "PlayButtonClicked");
            if (go.empty() || !p.press(go)) break;
            co_await sceneIsNot(p, scene);
        } else if (scene == "MainMenu") {
            co_await p.waitRealSeconds(0.5f);
            const std::string route = buttonFor(p, "LevelSelectionScriptScroll", "LevelButtonClicked", 10);
            if (route.empty() || !p.press(route)) break;
            co_await sceneIsNot(p, scene);
        } else if (scene == "Environment Selection") {
            co_await p.waitRealSeconds(0.5f);
            const std::string day = buttonFor(p, "EnvironmentHandler", "EnvironmentButtonClicked", 1);
            if (day.empty() || !p.press(day)) break;
            co_await sceneIsNot(p, scene);
        } else if (scene == "LevelSelection") {
            auto leg = part(gridLeg(p));
            co_await runToEnd(p, leg);
            if (leg->error) std::rethrow_exception(leg->error);
            // The loading screen takes whatever stands at its build position.
            if (const std::string& now = e.scenes().activeName(); isMenu(now)) {
                sk::log().printError("bot: level 1 led to '", now, "', which is no level");
                co_await giveUp(p);
                co_return;
            }
        } else if (scene == "BusSelection") {
            auto leg = part(garageLeg(p));
            co_await runToEnd(p, leg);
            if (leg->error) std::rethrow_exception(leg->error);
        } else {
            co_await p.waitFrames(1);
            if (e.scenes().activeName() != scene) continue;
            sk::log().print("bot: handing over to play in ", scene);
            auto level = part(playLevel(p));
            co_await runToEnd(p, level);
            if (level->error) std::rethrow_exception(level->error);
            co_return;
        }
        if (p.timedOut()) co_return;
    }
    sk::log().printError("bot: no way on from scene '", e.scenes().activeName(), "'");
    co_await giveUp(p);
}

PlayerTask menuGrid(Player& p) { return menus(p, false); }
PlayerTask menuRoutes(Player& p) { return menus(p, true); }

}  // namespace

void registerMenuBots() {
    registerBot("menu-grid", &menuGrid);
    registerBot("menu-routes", &menuRoutes);
}

}  // namespace sktools
