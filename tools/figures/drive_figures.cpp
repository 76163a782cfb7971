// drive_figures: drives each of the five buses around Proving Ground headless,
// pressing the on-screen controls as a player would, and prints the driving
// figures: 0-50 km/h time, the speed it settles at on the loop, braking
// distance from 50 km/h, reversing top speed, the turning circle at full lock,
// and whether it stays upright on the slope and in the banked bend at 60 km/h.
//
//     build/tools/drive_figures [--bus N]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ads/ad_service.h"
#include "bots/player.h"
#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/ui/ui_rect.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "play/gameplay_script.h"
#include "vehicle/dynamics/vehicle_controller.h"

namespace {

using namespace sk;

constexpr float kDt = 1.0f / 60.0f;
constexpr float k50 = 50.0f / 3.6f;
constexpr float k60 = 60.0f / 3.6f;

// The loop of Proving Ground: straights along x at z = 105 (eastward) and
// z = 295 (westward), bends of 95 m radius around x = +-225, z = 200.
constexpr float kHalf = 225, kCz = 200, kRadius = 95;

struct Session {
    Engine& e;
    sktools::Player p;
    SceneObject* bus = nullptr;
    VehicleController* vc = nullptr;
    explicit Session(Engine& en) : e(en), p(en) {}

    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    float speed() const { return vc->speed(); }
    Vec3 pos() const { return bus->transform().position(); }
    float upright() const { return bus->transform().up().y; }

    void place(Vec3 at, float yaw) {
        bus->transform().setPosition(at);
        bus->transform().setRotation(quatFromEuler({0, yaw, 0}));
        auto& rb = bus->require<RigidBody>();
        rb.setVelocity(Vec3(0));
        rb.setAngularVelocity(Vec3(0));
        frames(90);
    }
    // The on-screen wheel, held at its top and dragged round to `steer` of its
    // maximum (the pointer angle is the wheel angle, up to half a turn).
    bool wheelHeld = false;
    void steerWheel(float steer) {
        auto* rect = e.find("Canvas/Hud/Steering")->get<UiRect>();
        Vec2 c = rect->center();
        float r = 100;
        if (!wheelHeld) {
            p.hold("Canvas/Hud/Steering", c + Vec2(0, r));
            wheelHeld = true;
        }
        float a = std::clamp(steer, -0.85f, 0.85f) * 200 * kDeg2Rad;
        p.drag("Canvas/Hud/Steering", c + Vec2(std::sin(a) * r, std::cos(a) * r));
    }
    void steerButtons(float steer) {
        // Bang-bang on the left and right buttons, as a thumb would.
        if (steer < -0.15f) {
            p.release("Canvas/Hud/RightButton");
            p.hold("Canvas/Hud/LeftButton");
        } else if (steer > 0.15f) {
            p.release("Canvas/Hud/LeftButton");
            p.hold("Canvas/Hud/RightButton");
        } else {
            p.release("Canvas/Hud/LeftButton");
            p.release("Canvas/Hud/RightButton");
        }
    }
    // Steering towards the loop's centre line a little ahead: counter-clockwise seen from above.
    float loopSteer() const {
        Vec3 q = pos();
        Vec3 f = bus->transform().forward();
        float look = 12 + std::fabs(speed()) * 0.8f;
        // The centre line point nearest to the look-ahead point.
        Vec3 a = q + f * look;
        Vec3 target;
        if (a.x > kHalf || a.x < -kHalf) {
            float cx = a.x > 0 ? kHalf : -kHalf;
            Vec3 d = normalizedOrZero(Vec3(a.x - cx, 0, a.z - kCz));
            target = Vec3(cx, 0, kCz) + d * kRadius;
        } else {
            target = Vec3(a.x, 0, a.z < kCz ? kCz - kRadius : kCz + kRadius);
        }
        Vec3 to = normalizedOrZero(Vec3(target.x - q.x, 0, target.z - q.z));
        // Positive steer turns right: the cross product's y is negative to the right in our frame.
        float cross = f.x * to.z - f.z * to.x;
        return -cross * 3;
    }
};

void releaseAll(Session& s) {
    for (const char* c : {"Canvas/Hud/Accelerator", "Canvas/Hud/Brake", "Canvas/Hud/LeftButton", "Canvas/Hud/RightButton"})
        s.p.release(c);
    s.frames(2);
}

int runBus(int n) {
    Log::get().setStdout(false);
    EngineConfig cfg;
    cfg.contentDir = SK_DEFAULT_CONTENT_DIR;
    Engine e(cfg);
    ads::AdService::get().attach(e, ads::AdSettings{});
    e.store().setInt("SelectedBus", n);
    if (!e.scenes().loadBuildList(cfg.contentDir + "/build.json") || !e.scenes().switchTo(e.scenes().indexOf("Proving Ground"))) {
        std::fprintf(stderr, "drive_figures: cannot load Proving Ground\n");
        return 1;
    }
    Session s(e);
    s.frames(30);
    s.p.press("Canvas/ObjectiveDialog/OkButton");
    s.frames(30);
    s.bus = e.find("Cars/Bus" + std::to_string(n));
    if (!s.bus || !(s.vc = s.bus->get<VehicleController>())) {
        std::fprintf(stderr, "drive_figures: bus %d is not driving\n", n);
        return 1;
    }
    // A clock long enough that the level never ends a run.
    if (auto* g = e.findOfType<GameplayScript>()) g->currentTime = 1e6f;

    // Choose the steering wheel in the pause menu, as a player would; the
    // pause shows an interstitial first, which closes itself.
    s.p.press("Canvas/Hud/PauseButton");
    s.frames(60 * 6);
    s.p.press("Canvas/PausePanel/SteeringOption");
    s.frames(2);
    s.p.press("Canvas/PausePanel/Resume");
    s.frames(30);
    // 0-50 km/h and the settled speed, on the loop.
    s.place({-150, 0.5f, kCz - kRadius}, 90);
    s.p.hold("Canvas/Hud/Accelerator");
    float t050 = -1, t = 0, minUp = 1, vmax = 0;
    for (int i = 0; i < 60 * 150; ++i) {
        s.steerWheel(s.loopSteer() * 0.5f);
        if (std::getenv("SK_FIGURES_TRACE") && i % 600 == 0)
            std::fprintf(stderr, "t=%.0f pos=(%.1f %.1f %.1f) v=%.2f\n", t, s.pos().x, s.pos().y, s.pos().z, s.speed());
        s.frames(1);
        t += kDt;
        if (t050 < 0 && s.speed() >= k50) t050 = t;
        if (t > 120) vmax = std::max(vmax, s.speed());
        minUp = std::min(minUp, s.upright());
    }
    float settled = s.speed();
    s.steerWheel(0);
    s.p.release("Canvas/Hud/Steering");
    s.wheelHeld = false;
    // Braking distance from 50 km/h, on the straight.
    releaseAll(s);
    s.place({-200, 0.5f, kCz - kRadius}, 90);
    s.p.hold("Canvas/Hud/Accelerator");
    for (int i = 0; i < 60 * 60 && s.speed() < k50 && s.pos().x < 200; ++i) s.frames(1);
    s.p.release("Canvas/Hud/Accelerator");
    Vec3 from = s.pos();
    s.p.hold("Canvas/Hud/Brake");
    for (int i = 0; i < 60 * 20 && s.speed() > 0.05f; ++i) s.frames(1);
    float brakeDist = magnitude(s.pos() - from);
    releaseAll(s);
    // Reversing: the brake held at a standstill reverses the bus; from the
    // east end of the near straight it has 450 m of road behind it.
    s.place({220, 0.5f, kCz - kRadius}, 90);
    s.p.hold("Canvas/Hud/Brake");
    float reverse = 0;
    for (int i = 0; i < 60 * 45 && s.pos().x > -200; ++i) {
        s.frames(1);
        reverse = std::max(reverse, -s.speed());
    }
    releaseAll(s);
    // Turning circle at full lock, crawling: the wheel turned all the way.
    s.place({0, 0.5f, 0}, 0);
    s.steerWheel(0.85f);
    s.steerWheel(1.2f);
    s.p.hold("Canvas/Hud/Accelerator");
    s.frames(60 * 4);
    s.p.release("Canvas/Hud/Accelerator");
    float xmin = 1e9f, xmax = -1e9f;
    for (int i = 0; i < 60 * 40; ++i) {
        // Keep it slow: accelerate below 3 m/s only.
        if (s.speed() < 3)
            s.p.hold("Canvas/Hud/Accelerator");
        else
            s.p.release("Canvas/Hud/Accelerator");
        s.frames(1);
        xmin = std::min(xmin, s.pos().x);
        xmax = std::max(xmax, s.pos().x);
    }
    float circle = xmax - xmin;
    releaseAll(s);
    // The slope at 60 km/h: straight up it.
    s.place({66, 0.5f, -220}, 0);
    s.p.hold("Canvas/Hud/Accelerator");
    float slopeUp = 1;
    for (int i = 0; i < 60 * 30 && s.pos().z < 80; ++i) {
        if (s.speed() > k60) s.p.release("Canvas/Hud/Accelerator");
        else s.p.hold("Canvas/Hud/Accelerator");
        s.steerWheel(-(s.pos().x - 66) * 0.05f - s.bus->transform().forward().x * 0.5f);
        s.frames(1);
        if (s.pos().z > -75) slopeUp = std::min(slopeUp, s.upright());
    }
    releaseAll(s);
    // The banked bend at 60 km/h: from the far straight into the west bend.
    s.place({0, 0.5f, kCz + kRadius}, -90);
    float bankUp = 1;
    for (int i = 0; i < 60 * 40; ++i) {
        if (s.speed() > k60) s.p.release("Canvas/Hud/Accelerator");
        else s.p.hold("Canvas/Hud/Accelerator");
        s.steerWheel(s.loopSteer() * 0.5f);
        s.frames(1);
        if (s.pos().x < -kHalf) bankUp = std::min(bankUp, s.upright());
    }
    std::printf("bus %d  %-16s 0-50 km/h %5.1f s  settled %5.2f m/s (top %5.2f, max %5.2f)  brake 50-0 %5.1f m  "
                "reverse %4.2f m/s (max %4.2f)  turning circle %5.1f m  upright: loop %.2f slope %.2f bank %.2f\n",
                n, s.bus->name().c_str(), t050, settled, s.vc->maxSpeedForward, vmax, brakeDist, reverse,
                s.vc->maxSpeedReverse, circle, minUp, slopeUp, bankUp);
    ads::AdService::get().detach();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    skapp::registerGameTypes();
    int only = 0;
    if (argc == 3 && std::strcmp(argv[1], "--bus") == 0) only = std::atoi(argv[2]);
    int rc = 0;
    for (int n = 1; n <= 5; ++n)
        if (!only || only == n) rc |= runBus(n);
    return rc;
}
