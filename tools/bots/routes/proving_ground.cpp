// Proving Ground, as a player drives it with the on-screen pedals and the
// left and right buttons: OK on the objective, then up the avenue in the
// right-hand lane, over three junctions, easing off and pulling into the
// finish bay on the right. Steering looks at where the bus is and where it
// heads, as a driver watching the road would; speed is the speedometer's.
#include "bots/routes/proving_ground.h"

#include <cmath>

#include "bots/play_bot.h"
#include "engine/engine.h"
#include "engine/save_store.h"

namespace sktools {

namespace {

// The avenue runs along +z at x = 0: its right-hand lane's centre, and the
// finish bay beside it (its box from z 370 to 386, 5 m right of the centre line).
constexpr float kLaneX = 1.75f;
constexpr float kBayX = 4.6f;
constexpr float kBayStartZ = 370.0f;
constexpr float kBayZ = 378.0f;

// Holds or lets go of a control only when the wish changes: a second hold
// would count as a second finger.
struct Pedal {
    const char* control;
    bool held = false;
    void set(Player& p, bool on) {
        if (on == held) return;
        held = on;
        if (on)
            p.hold(control);
        else
            p.release(control);
    }
};

PlayerTask driveToTheFinish(Player& p) {
    sk::Engine& e = p.engine();
    co_await p.waitUntil([&] { return p.isShown("Canvas/ObjectiveDialog/OkButton"); }, 10);
    co_await p.waitRealSeconds(0.5f);
    p.press("Canvas/ObjectiveDialog/OkButton");
    co_await p.waitUntil([&] { return p.isShown("Canvas/Hud/Accelerator"); }, 10);
    Pedal go{"Canvas/Hud/Accelerator"}, stop{"Canvas/Hud/Brake"}, left{"Canvas/Hud/LeftButton"},
        right{"Canvas/Hud/RightButton"};
    // Until the completion screen shows (or the clock ends the level).
    while (!p.isShown("Canvas/LevelComplete") && !p.isShown("Canvas/LevelFail")) {
        sk::SceneObject* bus = e.findWithTag("Player");
        if (!bus) {
            co_await p.waitFrames(1);
            continue;
        }
        const sk::Vec3 at = bus->transform().position();
        const sk::Vec3 f = bus->transform().forward();
        const float speed = e.store().getFloat("BusSpeed", 0);
        // Into the bay from 60 m before it, slowing to a crawl by its middle.
        const float toBay = kBayZ - at.z;
        const float laneX = toBay < 60 ? kBayX : kLaneX;
        const float wanted = toBay < 60 ? std::max(4.0f, toBay * 0.3f) : 16.0f;
        const float look = 10 + std::fabs(speed) * 0.8f;
        const float tx = laneX - at.x, tz = look;
        const float len = std::sqrt(tx * tx + tz * tz);
        // Positive: the target lies to the right of the heading.
        const float steer = -(f.x * tz / len - f.z * tx / len) * 3;
        left.set(p, steer < -0.12f);
        right.set(p, steer > 0.12f);
        go.set(p, speed < wanted);
        stop.set(p, speed > wanted + 3 || (at.z > kBayStartZ && speed > 6));
        co_await p.waitFrames(1);
    }
    for (Pedal* c : {&go, &stop, &left, &right}) c->set(p, false);
    co_await p.waitSeconds(1);
}

}  // namespace

void registerProvingGroundRoute() { registerRoute("Proving Ground", 0, &driveToTheFinish); }

}  // namespace sktools
