// The ball-run tracks' scripted players.
#include "bots/routes/ballrun_routes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "bots/play_bot.h"
#include "engine/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"

namespace sktools {

using sk::Vec3;

bool loadBallrunRoute(const std::string& contentDir, int level, BallrunRoute& out, std::string& error) {
    const std::string path = contentDir + "/data/ballrun_level1_routes.json";
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot read the routes file";
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("tracks") || !doc["tracks"].is_array()) {
        error = path + ": not a routes file";
        return false;
    }
    const auto& tracks = doc["tracks"];
    if (level < 0 || level >= static_cast<int>(tracks.size())) {
        error = path + ": no track " + std::to_string(level + 1);
        return false;
    }
    const auto& t = tracks[static_cast<size_t>(level)];
    out.limit = t.value("limit", 0);
    out.rewindAfter = t.value("rewindAfter", 0);
    out.steps.clear();
    for (const auto& s : t["steps"]) {
        BallrunStep step;
        step.op = s.value("op", "go");
        const auto& p = s["p"];
        step.p = Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        step.v = s.value("v", 2.0f);
        step.h = s.value("h", 0);
        step.target = s.value("target", "");
        out.steps.push_back(std::move(step));
    }
    return true;
}

namespace {

constexpr float kDeadBand = 0.12f;      // m/s of speed error left alone, so the controls do not chatter
constexpr float kHammerPeriod = 2.4f;   // the hammer's swing, as the kit's prefab animates it
constexpr float kHammerLead = 0.85f;    // seconds between the dash and the head's next pass through the bottom

// The on-screen controls, held or not, and which way the camera looks.
class Controls {
public:
    explicit Controls(Player& p) : p_(p) {}

    // The camera's quarter: the pivot's yaw in quarter turns (0 looks along +z).
    int quadrant() const {
        sk::SceneObject* pivot = p_.find("Ball/pivot");
        if (!pivot) return 0;
        const Vec3 f = pivot->transform().localRotation() * Vec3(0, 0, 1);
        float yaw = std::atan2(f.x, f.z) * sk::kRad2Deg;
        if (yaw < 0) yaw += 360;
        return static_cast<int>(std::floor((yaw + 45) / 90)) % 4;
    }

    // Turns the camera a quarter towards `want`; true when it already looks there.
    bool face(int want) {
        const int q = quadrant();
        const int d = ((want - q) % 4 + 4) % 4;
        if (d == 0) return true;
        releaseAll();
        // cameraleft adds a quarter turn to the pivot's yaw, cameraright takes one off.
        p_.press(d == 3 ? "Canvas/Hud/CameraRight" : "Canvas/Hud/CameraLeft");
        return false;
    }

    // The keyboard instead of the buttons: its arrows are the device axes,
    // which push along the world's x and z whatever the camera's quarter.
    void useKeys(bool keys) {
        if (keys == keys_) return;
        releaseAll();
        keys_ = keys;
    }

    // Pushes the ball along world x and z (each -1, 0 or 1), through the
    // buttons that do so in the camera's quarter now (or the arrow keys).
    void push(int fx, int fz) {
        if (keys_) {
            key(keyZ_, fz, sk::key::kUp, sk::key::kDown);
            key(keyX_, fx, sk::key::kRight, sk::key::kLeft);
            return;
        }
        int steer = 0, race = 0;
        switch (quadrant()) {
            case 0: steer = fx; race = fz; break;
            case 1: race = fx; steer = -fz; break;
            case 2: steer = -fx; race = -fz; break;
            default: race = -fx; steer = fz; break;
        }
        set(race_, race, "Canvas/Hud/Forward", "Canvas/Hud/Back");
        set(steer_, steer, "Canvas/Hud/Right", "Canvas/Hud/Left");
    }

    void releaseAll() {
        set(race_, 0, "Canvas/Hud/Forward", "Canvas/Hud/Back");
        set(steer_, 0, "Canvas/Hud/Right", "Canvas/Hud/Left");
        key(keyZ_, 0, sk::key::kUp, sk::key::kDown);
        key(keyX_, 0, sk::key::kRight, sk::key::kLeft);
    }

private:
    void key(int& state, int want, int plus, int minus) {
        if (state == want) return;
        sk::Input& in = p_.engine().input();
        if (state > 0) in.releaseKey(plus);
        if (state < 0) in.releaseKey(minus);
        if (want > 0) in.pressKey(plus);
        if (want < 0) in.pressKey(minus);
        state = want;
    }
    void set(int& state, int want, const char* plus, const char* minus) {
        if (state == want) return;
        if (state > 0) p_.release(plus);
        if (state < 0) p_.release(minus);
        if (want > 0) p_.hold(plus);
        if (want < 0) p_.hold(minus);
        state = want;
    }
    Player& p_;
    int race_ = 0, steer_ = 0;
    bool keys_ = false;
    int keyX_ = 0, keyZ_ = 0;
};

int axisFor(float error) { return error > kDeadBand ? 1 : error < -kDeadBand ? -1 : 0; }

Vec3 flat(Vec3 v) { return Vec3(v.x, 0, v.z); }

float flatLength(Vec3 v) { return std::hypot(v.x, v.z); }

bool isStop(const BallrunStep& s) {
    return s.op == "hammer" || s.op == "laser" || s.op == "teleport" || s.op == "change";
}

// The fastest the ball may go now so that it can still slow to each coming
// step's speed (0 at a stop) by the time it gets there.
float speedAllowed(const std::vector<BallrunStep>& steps, size_t i, Vec3 ball) {
    constexpr float kBrake = 2.2f;  // m/s², well inside what the controls give
    float limit = steps[i].v, dist = flatLength(steps[i].p - ball);
    for (size_t j = i; j < steps.size() && j < i + 8; ++j) {
        if (j > i) dist += flatLength(steps[j].p - steps[j - 1].p);
        const float end = isStop(steps[j]) ? 0.0f : steps[j].v;
        limit = std::min(limit, std::sqrt(end * end + 2 * kBrake * std::max(0.0f, dist - (j == i ? 0.0f : 0.0f))));
        if (isStop(steps[j])) break;
    }
    return std::max(limit, 0.35f);
}

// The velocity the ball should have on its way from `from` to `to`: along the
// line at `speed`, and pulled back onto the line.
Vec3 wanted(Vec3 ball, Vec3 from, Vec3 to, float speed) {
    Vec3 line = flat(to - from);
    const float len = flatLength(line);
    Vec3 dir = len > 1e-3f ? line / len : flat(to - ball);
    const float dl = flatLength(dir);
    if (dl < 1e-4f) return Vec3(0);
    dir /= dl;
    const Vec3 rel = flat(ball - from);
    const float along = glm::dot(rel, dir);
    const Vec3 lateral = rel - dir * along;
    return dir * speed - lateral * 2.0f;
}

// The velocity that brings the ball to rest on `at`.
Vec3 holdAt(Vec3 ball, Vec3 at) {
    Vec3 d = flat(at - ball) * 1.5f;
    const float l = flatLength(d);
    return l > 1.0f ? d / l : d;
}

PlayerTask rollTrack(Player& p) {
    sk::Engine& e = p.engine();
    const int level = e.store().getInt("CurrentLevel", 0);
    BallrunRoute route;
    std::string error;
    if (!loadBallrunRoute(e.config().contentDir, level, route, error) || route.steps.size() < 2) {
        sk::log().printError("play: ", error);
        co_await p.waitUntil([] { return false; }, 0);
        co_return;
    }
    co_await p.waitUntil([&] { return p.isShown("Canvas/ObjectiveDialog/OkButton"); }, 10);
    co_await p.waitRealSeconds(0.3f);
    p.press("Canvas/ObjectiveDialog/OkButton");
    co_await p.waitFrames(2);

    Controls c(p);
    sk::SceneObject* ballObject = p.find("Ball");
    if (!ballObject) co_return;
    sk::RigidBody* ball = ballObject->get<sk::RigidBody>();
    const std::vector<BallrunStep>& steps = route.steps;
    size_t i = 1;
    bool rewound = false;
    size_t firstTurn = 1;
    while (firstTurn + 1 < steps.size() && steps[firstTurn + 1].h == steps[0].h) ++firstTurn;
    Vec3 last = ball->position();
    auto ballPos = [&] { return ball->position(); };

    while (i < steps.size()) {
        if (!p.find("Ball")) co_return;  // destroyed: the level has ended
        const BallrunStep& to = steps[i];
        const BallrunStep& from = steps[i - 1];
        const Vec3 pos = ballPos();

        // A jump the route does not expect (a respawn at a checkpoint): carry
        // on from the nearest step behind.
        if (flatLength(pos - last) > 6 && from.op != "teleport") {
            size_t best = 0;
            float bestD = 1e9f;
            for (size_t k = 0; k <= i && k < steps.size(); ++k) {
                const float d = sk::magnitude(steps[k].p - pos);
                if (d < bestD) bestD = d, best = k;
            }
            i = std::max<size_t>(1, best + 1);
            last = pos;
            continue;
        }
        last = pos;
        if (const char* tr = std::getenv("SK_BALLRUN_TRACE"); tr && tr[0] == '2')
            sk::log().print("route: t=", e.time().time, " i=", i, " ball ", pos.x, " ", pos.y, " ", pos.z, " v ",
                            ball->velocity().x, " ", ball->velocity().z, " q=", c.quadrant());

        if (!rewound && static_cast<int>(i) == route.rewindAfter) {
            // Take the first metres back once: the replay runs to the start.
            c.releaseAll();
            co_await p.waitFrames(1);
            p.press("Canvas/Hud/Rewind");
            co_await p.waitSeconds(0.3f);
            co_await p.waitUntil([&] { return sk::magnitude(ballPos() - steps[0].p) < 1.0f; }, 10);
            co_await p.waitSeconds(0.2f);
            rewound = true;
            i = 1;
            last = ballPos();
            continue;
        }

        // The arrow keys on the opening straight once the rewind is spent (the
        // on-screen controls have been touched by then) and on the run-in to
        // the finish; the on-screen controls everywhere else.
        c.useKeys(rewound && (i <= firstTurn || i + 3 >= steps.size()));
        if (!c.face(to.h)) {
            co_await p.waitFrames(1);
            continue;
        }

        const bool stop = isStop(to);
        Vec3 want = wanted(pos, from.p, to.p, speedAllowed(steps, i, pos));
        const Vec3 vel = flat(ball->velocity());
        const Vec3 err = want - vel;
        c.push(axisFor(err.x), axisFor(err.z));

        // Reached: past the step's line across the track, or close to it.
        const Vec3 dir = flat(to.p - from.p);
        const bool passed = flatLength(dir) > 1e-3f && glm::dot(flat(pos - to.p), dir) > 0;
        const bool near = flatLength(pos - to.p) < (stop ? 0.35f : 0.8f);
        if (!(passed || near)) {
            co_await p.waitFrames(1);
            continue;
        }

        if (to.op == "hammer") {
            // Stand, then dash when the head's next pass through the bottom is
            // the lead away, so it is swung out of the lane as the ball crosses.
            for (int guard = 0; guard < 300 && flatLength(ball->velocity()) > 0.15f; ++guard) {
                const Vec3 err = holdAt(ballPos(), to.p) - flat(ball->velocity());
                c.push(axisFor(err.x), axisFor(err.z));
                co_await p.waitFrames(1);
            }
            c.releaseAll();
            // The head passes the bottom every half swing: time one pass, then
            // dash the lead before a later one.
            sk::SceneObject* pivot = p.find(to.target + "/Pivot");
            auto angle = [&] {
                float a = pivot->transform().localEulerAngles().z;
                return a > 180 ? a - 360 : a;
            };
            double crossing = -1;
            float prev = pivot ? angle() : 0;
            double prevT = e.time().time;
            for (int guard = 0; guard < 600 && pivot && crossing < 0; ++guard) {
                co_await p.waitFrames(1);
                const float a = angle();
                const double t = e.time().time;
                if ((prev < 0) != (a < 0) && a != prev) crossing = prevT + (t - prevT) * (0 - prev) / (a - prev);
                prev = a;
                prevT = t;
            }
            if (crossing >= 0) {
                double go = crossing + kHammerPeriod / 2 - kHammerLead;
                while (go < e.time().time) go += kHammerPeriod / 2;
                co_await p.waitUntil([&] { return e.time().time >= go - 1e-6; }, 5);
                if (std::getenv("SK_BALLRUN_TRACE")) sk::log().print("route: dash at angle ", angle(), " t=", e.time().time);
            }
        } else if (to.op == "laser") {
            // The switch holds the ball while the laser fires, then the gate is open.
            co_await p.waitSeconds(0.2f);
            co_await p.waitUntil([&] { return !ball->isKinematic(); }, 5);
        } else if (to.op == "teleport") {
            c.releaseAll();
            const Vec3 pad = to.p;
            co_await p.waitUntil([&] { return sk::magnitude(ballPos() - pad) > 6; }, 5);
            co_await p.waitSeconds(0.6f);
            last = ballPos();
        } else if (to.op == "change") {
            c.releaseAll();
            co_await p.waitSeconds(1.8f);
        } else if (to.op == "jet") {
            // Ride the platform: hold the ball on its middle until it stops.
            sk::SceneObject* platform = p.find(to.target);
            Vec3 prevP = platform ? platform->transform().position() : Vec3(0);
            int still = 0;
            for (int guard = 0; guard < 60 * 8 && platform && still < 20; ++guard) {
                co_await p.waitFrames(1);
                const Vec3 now = platform->transform().position();
                const Vec3 pv = (now - prevP) / std::max(1e-4f, e.time().deltaTime);
                still = flatLength(now - prevP) < 1e-4f ? still + 1 : 0;
                prevP = now;
                const Vec3 ew = flat(now - ballPos()) * 2.0f + flat(pv) - flat(ball->velocity());
                c.push(axisFor(ew.x), axisFor(ew.z));
            }
        } else if (to.op == "finish") {
            c.releaseAll();
            co_await p.waitUntil([&] { return p.isShown("Canvas/LevelComplete"); }, 30);
            co_return;
        }
        if (std::getenv("SK_BALLRUN_TRACE"))
            sk::log().print("route: step ", i, " ", to.op, " at ", to.p.x, " ", to.p.y, " ", to.p.z, " t=", e.time().time);
        ++i;
        co_await p.waitFrames(1);
    }
    c.releaseAll();
}

}  // namespace

void registerBallrunRoutes() {
    for (int level = 0; level < 10; ++level) registerRoute("Level1", level, &rollTrack);
}

}  // namespace sktools
