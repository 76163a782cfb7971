/*
 * Plays the on-foot levels through the HUD alone, as coroutines that wait for a screen to show,
 * press its button and go on. One function is registered for every level; when run, it looks up
 * the active scene's entry and picks the traffic stop or the hotel plan. Driving legs are stepped
 * once a frame through a RouteDriver, walking legs through Thumb, which must be lifted before the
 * next button is pressed. The order of steps is fixed, since each press brings up the screen that
 * the next step waits for.
 */
#include "bots/routes/foot_routes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bots/play_bot.h"
#include "bots/routes/foot_route_data.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "engine/ui/ui_rect.h"
#include "state/keys.h"

namespace sktools {

namespace {

using sk::SceneObject;
using sk::Vec2;
using sk::Vec3;

constexpr const char* kStick = "Canvas/Hud/OnFoot/JoyStick";
constexpr const char* kExit = "Canvas/Hud/ExitButton";
constexpr const char* kStopCar = "Canvas/Hud/StopCarButton";
constexpr const char* kEnterValet = "Canvas/Hud/EnterValetButton";
constexpr const char* kComplete = "Canvas/LevelComplete";
constexpr float kThumbTravel = 110;  // reference pixels from the stick's centre: nearly full deflection

// Matches on the scene name and returns the first entry that fits, or nullptr, in which case
// playThisLevel only confirms the objective.
const footroutes::FootLevel* levelOf(sk::Engine& e) {
    const std::string scene = e.scenes().activeName();
    for (const footroutes::FootLevel& l : footroutes::kLevels)
        if (scene == l.scene) return &l;
    return nullptr;
}

// Buses 4 and 5 get a lateral acceleration of 2.0 for the bends; other numbers keep DriveStyle's
// default.
DriveStyle styleFor(int bus) {
    DriveStyle s;
    if (bus == 4 || bus == 5) s.lateralAccel = 2.0f;
    return s;
}

// A thumb on the joystick, pushing the walker towards a point: the stick's up
// is away from the walker's camera, as the player sees it. When the walker
// stops getting closer it tries a little to the side.
class Thumb {
public:
    explicit Thumb(Player& p) : p_(p) {}

    // True once within `reach` metres (on the ground) of `target`.
    bool towards(const char* walker, Vec3 target, float reach) {
        // Both are looked up on each call, so with the walker or stick missing nothing is pressed
        // and the result is false.
        SceneObject* w = p_.find(walker);
        SceneObject* stick = p_.find(kStick);
        if (!w || !stick) return false;
        Vec3 d = target - w->transform().position();
        d.y = 0;
        const float dist = std::sqrt(d.x * d.x + d.z * d.z);
        if (dist < reach) return true;
        // Progress is measured against the closest distance so far and counts only in gains over 5
        // cm. The 1/60 assumes one call per frame; calling twice a frame would halve these times.
        if (dist < best_ - 0.05f) best_ = dist, stuck_ = 0;
        else stuck_ += 1.0f / 60;
        // After a second without progress the heading turns by 1.1 rad (about 63 degrees) for 1.2
        // s. Resetting best_ to the present distance gives the detour its own baseline.
        if (stuck_ > 1) sidestep_ = 1.2f, stuck_ = 0, best_ = dist;
        float yaw = std::atan2(d.x, d.z);
        if (sidestep_ > 0) sidestep_ -= 1.0f / 60, yaw += 1.1f;
        const SceneObject* cam = w->findChild("Harry");
        const float camYaw = cam ? cam->transform().eulerAngles().y * sk::kDeg2Rad : 0;
        // The world heading becomes a stick direction by taking off the camera's yaw. For a target
        // due +x, the heading is 90 degrees: with camera yaw 0 the thumb goes to (110, 0), right
        // of centre; with camera yaw 90 it goes to (0, 110), straight up.
        const float rel = yaw - camYaw;
        const Vec2 centre = stick->require<sk::UiRect>().center();
        const Vec2 at = centre + Vec2(std::sin(rel), std::cos(rel)) * kThumbTravel;
        if (!held_) held_ = p_.hold(kStick, centre);
        p_.drag(kStick, at);
        return false;
    }
    // Thumb has no destructor, so whoever walks must call this. The distances are cleared too, so
    // the next walk isn't judged by the last one's closest approach.
    void lift() {
        if (held_ && p_.isShown(kStick)) p_.release(kStick);
        held_ = false;
        best_ = 1e9f;
        stuck_ = sidestep_ = 0;
    }

private:
    Player& p_;
    bool held_ = false;
    float best_ = 1e9f, stuck_ = 0, sidestep_ = 0;
};

// The wait's lambda may hold hud by reference because hud lives in the coroutine's frame across
// suspensions.
PlayerTask startLevel(Player& p) {
    const HudControls hud;
    co_await p.waitUntil([&p, &hud] { return p.isShown(hud.ok); }, 20);
    co_await p.waitFrames(10);
    p.press(hud.ok);
    co_await p.waitFrames(2);
}

// The level reference must outlive every suspension; playThisLevel passes an element of the
// kLevels table, which does.
PlayerTask trafficStop(Player& p, const footroutes::FootLevel& level, int bus) {
    co_await p.waitUntil([&p] { return p.isShown(HudControls().ok); }, 20);
    co_await p.waitFrames(10);
    p.press(HudControls().ok);
    co_await p.waitFrames(2);
    {
        // Up behind a car until the stop button comes up, pressed at once: closing
        // right up on it, which giving way to it would never do.
        DriveStyle chase = styleFor(bus);
        chase.giveWay = false;
        RouteDriver driver(p, std::vector<RoutePoint>(level.drive, level.drive + level.driveCount), chase);
        while (!p.isShown(kStopCar) && driver.update() != RouteDriver::Phase::Done) co_await p.waitFrames(1);
    }
    co_await p.waitFrames(3);
    p.press(kStopCar);
    co_await p.waitUntil([&p] { return p.isShown("Policeman"); }, 5);
    co_await p.waitSeconds(0.5f);
    // The fine position is the one under the route guide now shown.
    Thumb thumb(p);
    // The walk ends when the dialog shows, not when towards() returns true. After 40 s of game
    // time the plan goes on regardless.
    const double until = p.engine().time().time + 40;
    while (!p.isShown("Canvas/FineDialog") && p.engine().time().time < until) {
        if (SceneObject* fine = p.find("FinePosition")) thumb.towards("Policeman", fine->transform().position(), 0.05f);
        co_await p.waitFrames(1);
    }
    thumb.lift();
    co_await p.waitSeconds(1);
    p.press("Canvas/FineDialog/Ok");
    co_await p.waitUntil([&p] { return p.isShown("Canvas/DanceDialog"); }, 5);
    co_await p.waitSeconds(0.5f);
    p.press(level.dance ? "Canvas/DanceDialog/Yes" : "Canvas/DanceDialog/No");
    co_await p.waitUntil([&p] { return p.isShown(kComplete); }, 30);
}

PlayerTask hotel(Player& p, const footroutes::FootLevel& level, int bus) {
    co_await p.waitUntil([&p] { return p.isShown(HudControls().ok); }, 20);
    co_await p.waitFrames(10);
    p.press(HudControls().ok);
    co_await p.waitFrames(2);
    {
        RouteDriver driver(p, std::vector<RoutePoint>(level.drive, level.drive + level.driveCount), styleFor(bus));
        while (driver.update() != RouteDriver::Phase::Done) co_await p.waitFrames(1);
    }
    co_await p.waitUntil([&p] { return p.isShown("Canvas/HotelObjective"); }, 10);
    co_await p.waitSeconds(1);
    p.press("Canvas/HotelObjective/Ok");
    co_await p.waitFrames(5);
    p.press(kExit);
    co_await p.waitUntil([&p] { return p.isShown("Businessman"); }, 5);
    co_await p.waitSeconds(0.3f);
    {
        Thumb thumb(p);
        const double until = p.engine().time().time + 40;
        while (!p.isShown("Canvas/ValetDialog") && p.engine().time().time < until) {
            if (SceneObject* t = p.find("ValetMeeting")) thumb.towards("Businessman", t->transform().position(), 0.05f);
            co_await p.waitFrames(1);
        }
        thumb.lift();
    }
    co_await p.waitSeconds(0.5f);
    p.press("Canvas/ValetDialog/Ok");
    co_await p.waitUntil([&p] { return p.isShown("Parkingboy"); }, 6);
    co_await p.waitSeconds(0.3f);
    // The clamp keeps the path within Bus1 to Bus5: a stored 0 gives Bus1, a stored 7 gives Bus5.
    const std::string exitPoint = "Cars/Bus" + std::to_string(std::clamp(bus, 1, 5)) + "/ExitPoint";
    {
        // A fresh Thumb for the second walker, so nothing measured on the first walk carries over.
        Thumb thumb(p);
        const double until = p.engine().time().time + 40;
        while (!p.isShown(kEnterValet) && p.engine().time().time < until) {
            if (SceneObject* t = p.find(exitPoint)) thumb.towards("Parkingboy", t->transform().position(), 0.05f);
            co_await p.waitFrames(1);
        }
        thumb.lift();
    }
    co_await p.waitSeconds(0.3f);
    p.press(kEnterValet);
    co_await p.waitFrames(5);
    {
        // The second drive follows the entry's valet points, with the same style as the first
        // since the bus is the same.
        RouteDriver driver(p, std::vector<RoutePoint>(level.valet, level.valet + level.valetCount), styleFor(bus));
        while (driver.update() != RouteDriver::Phase::Done) co_await p.waitFrames(1);
    }
    co_await p.waitUntil([&p] { return p.isShown(kComplete); }, 20);
}

// Not a coroutine itself: it hands back the chosen plan's task. The bus is read once here, so a
// later change in the store doesn't alter a running plan.
PlayerTask playThisLevel(Player& p) {
    sk::Engine& e = p.engine();
    const int bus = e.store().getInt(state::kSelectedBus, 1);
    const footroutes::FootLevel* level = levelOf(e);
    if (!level) return startLevel(p);
    return level->kind == footroutes::FootKind::Hotel ? hotel(p, *level, bus) : trafficStop(p, *level, bus);
}

}  // namespace

void registerFootRoutes() {
    for (const footroutes::FootLevel& l : footroutes::kLevels) registerRoute(l.scene, l.level, &playThisLevel);
}

}  // namespace sktools
