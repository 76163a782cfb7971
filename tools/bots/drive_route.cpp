#include "bots/drive_route.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace sktools {

using namespace sk;

namespace {

constexpr float kMaxSteerDegrees = 35;  // every bus of the garage
constexpr float kResample = 2;          // metres between the points the driver follows
constexpr int kCurveWindow = 3;         // points either side when measuring a bend
// Giving way: a car counts as in the way when it stands (or, on its present
// course, soon will) within this distance of the route ahead: half the bus,
// half a car and a little, less than the 3.5 m to a car in the other lane.
constexpr float kCorridor = 2.5f;
constexpr float kCarGap = 4.5f;          // metres kept between the bus's front and a car's centre
constexpr float kLookAhead = 5;         // seconds ahead a car's course is followed
constexpr float kLookStep = 0.25f;
constexpr float kClearMargin = 1.0f;
constexpr float kClearSide = 2.4f;     // a held car's centre this far to the side is clear of the bus
constexpr float kOwnLine = 10;         // metres past the front the bus's own heading is watched
constexpr float kOncomingRange = 35;   // a car coming the other way nearer than this moves the bus right
constexpr float kKeepRight = 0.9f;     // metres right of the lane's centre, then
constexpr float kPullAway = 1.0f;  // m/s², what the bus gains from a standstill, about

// Seconds to cover `metres` from `speed`, gaining speed as the bus does.
float timeToCover(float speed, float metres) {
    if (metres <= 0) return 0;
    const float v = std::max(0.0f, speed);
    return (-v + std::sqrt(v * v + 2 * kPullAway * metres)) / kPullAway;
}

Vec3 flat(const Vec3& v) { return Vec3(v.x, 0, v.z); }

// Seconds for a frame of the headless runner; the bot only needs a measure of time.
constexpr float kFrame = 1.0f / 60;

}  // namespace

RouteDriver::RouteDriver(Player& p, std::vector<RoutePoint> route, DriveStyle style, HudControls hud)
    : p_(p), style_(style), hud_(hud) {
    // Even spacing makes both the projection and the bend measure steady;
    // every original point is kept, bays with their flags.
    for (size_t i = 0; i < route.size(); ++i) {
        if (i > 0) {
            const RoutePoint& a = route[i - 1];
            const RoutePoint& b = route[i];
            const float len = std::hypot(b.x - a.x, b.z - a.z);
            const int steps = static_cast<int>(len / kResample);
            for (int k = 1; k < steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                route_.push_back({a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, RouteStop::None});
            }
            if (len < 0.01f) {
                if (b.stop != RouteStop::None) route_.back().stop = b.stop;
                continue;
            }
        }
        route_.push_back(route[i]);
    }
    along_.resize(route_.size(), 0);
    for (size_t i = 1; i < route_.size(); ++i)
        along_[i] = along_[i - 1] + std::hypot(route_[i].x - route_[i - 1].x, route_[i].z - route_[i - 1].z);
    planSpeeds();
}

void RouteDriver::planSpeeds() {
    const size_t n = route_.size();
    speeds_.assign(n, style_.cruise);
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= kCurveWindow ? i - kCurveWindow : 0;
        const size_t b = std::min(n - 1, i + kCurveWindow);
        if (a == i || b == i) continue;
        const Vec3 d1(route_[i].x - route_[a].x, 0, route_[i].z - route_[a].z);
        const Vec3 d2(route_[b].x - route_[i].x, 0, route_[b].z - route_[i].z);
        const float turn = angleBetween(d1, d2) * kDeg2Rad;
        const float curvature = turn / std::max(0.5f, (along_[b] - along_[a]) * 0.5f);
        if (curvature > 1e-4f) speeds_[i] = std::min(speeds_[i], std::sqrt(style_.lateralAccel / curvature));
    }
    for (size_t i = 0; i < n; ++i) {
        if (route_[i].stop == RouteStop::None) continue;
        for (size_t j = 0; j < n; ++j)
            if (along_[j] >= along_[i] - style_.bayApproach && along_[j] <= along_[i] + 2)
                speeds_[j] = std::min(speeds_[j], style_.baySpeed);
    }
    speeds_.back() = 0;
    for (size_t i = n - 1; i-- > 0;) {
        const float d = along_[i + 1] - along_[i];
        speeds_[i] = std::min(speeds_[i], std::sqrt(speeds_[i + 1] * speeds_[i + 1] + 2 * style_.brakeDecel * d));
    }
}

void RouteDriver::measureBus(SceneObject& bus) {
    float front = -1e9f, rearSum = 0;
    int rears = 0;
    for (size_t i = 0; i < bus.childCount(); ++i) {
        SceneObject& c = bus.child(i);
        if (!c.get<WheelCollider>()) continue;
        const float z = c.transform().localPosition().z;
        front = std::max(front, z);
        if (z < 0) rearSum += z, ++rears;
    }
    if (rears > 0 && front > -1e8f) {
        rearOffset_ = rearSum / static_cast<float>(rears);
        wheelbase_ = front - rearOffset_;
        noseOffset_ = front + 2.5f;  // the front overhang of every bus of the garage is about 2.5 m
    }
    measured_ = &bus;
}

bool RouteDriver::readBus(Bus& b) {
    SceneObject* cars = p_.engine().find("Cars");
    if (!cars) return false;
    for (size_t i = 0; i < cars->childCount(); ++i)
        if (cars->child(i).activeSelf()) b.object = &cars->child(i);
    if (!b.object) return false;
    RigidBody* body = b.object->get<RigidBody>();
    if (!body) return false;
    if (measured_ != b.object) measureBus(*b.object);
    const Transform& t = b.object->transform();
    b.forward = normalizedOrZero(flat(t.forward()));
    b.rear = flat(t.position()) + b.forward * rearOffset_;
    b.speed = glm::dot(body->velocity(), b.forward);
    b.frozen = body->isKinematic();
    return true;
}

void RouteDriver::advance(const Vec3& rear) {
    while (seg_ + 1 < route_.size()) {
        const Vec3 a(route_[seg_].x, 0, route_[seg_].z);
        const Vec3 b(route_[seg_ + 1].x, 0, route_[seg_ + 1].z);
        const Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        segT_ = len2 > 0 ? glm::dot(rear - a, ab) / len2 : 1;
        if (segT_ <= 1 || seg_ + 2 >= route_.size()) break;
        ++seg_;
    }
    segT_ = std::clamp(segT_, 0.0f, 1.0f);
}

float RouteDriver::progress() const {
    if (seg_ + 1 >= route_.size()) return routeLength();
    return along_[seg_] + segT_ * (along_[seg_ + 1] - along_[seg_]);
}

Vec3 RouteDriver::pointAhead(float metres) const {
    const float s = progress() + metres;
    size_t i = seg_;
    while (i + 2 < route_.size() && along_[i + 1] < s) ++i;
    const float len = along_[i + 1] - along_[i];
    const float t = len > 0 ? (s - along_[i]) / len : 0;  // past the end: on along the last segment
    return Vec3(route_[i].x + (route_[i + 1].x - route_[i].x) * t, 0, route_[i].z + (route_[i + 1].z - route_[i].z) * t);
}

float RouteDriver::speedAt(float metres) const {
    const float s = progress() + metres;
    size_t i = seg_;
    while (i + 1 < route_.size() && along_[i] < s) ++i;
    return speeds_[i];
}

void RouteDriver::watchTraffic() {
    if (!trafficFound_) {
        trafficFound_ = true;
        if (SceneObject* t = p_.engine().find("Traffic"))
            for (size_t i = 0; i < t->childCount(); ++i) {
                SceneObject& o = t->child(i);
                traffic_.push_back({&o, o.get<PathMover>(), flat(o.transform().position()), Vec3(0)});
            }
    }
    // The car's speed is its mover's (the frames and the physics steps do not
    // keep time alike, so a measured speed would flicker), nought while it is held.
    for (Car& c : traffic_) {
        c.position = flat(c.object->transform().position());
        const float v = c.mover && c.mover->enabled() && !c.mover->isPaused() ? c.mover->speed : 0;
        const float h = (c.mover ? c.mover->heading() : 0) * kDeg2Rad;
        c.velocity = Vec3(std::sin(h), 0, std::cos(h)) * v;
    }
}

Vec3 RouteDriver::carAhead(const Car& c, float metres) const {
    // Along the car's own path from where it is: it turns where its path turns.
    if (!c.mover || c.mover->points.size() < 2) return c.position + normalizedOrZero(c.velocity) * metres;
    const std::vector<Vec3>& pts = c.mover->points;
    const size_t n = pts.size();
    size_t next = (c.mover->segment() + 1) % n;
    Vec3 at = c.position;
    for (size_t k = 0; k < n && metres > 0; ++k) {
        const Vec3 to = flat(pts[next]) - at;
        const float d = magnitude(to);
        if (d >= metres) return at + to * (metres / d);
        at = flat(pts[next]);
        metres -= d;
        next = (next + 1) % n;
    }
    return at;
}

float RouteDriver::giveWay(const Bus& b) {
    // The route ahead of the bus's front, as far as it could need to stop in and a little more.
    const float nose = noseOffset_ - rearOffset_;
    const float reach = nose + kCarGap + 4 + b.speed * b.speed / (2 * style_.trafficDecel);
    const Vec3 origin = b.rear - b.forward * rearOffset_;
    float limit = 1e9f;
    heldAhead_ = false;
    oncoming_ = false;
    for (const Car& c : traffic_) {
        if (!c.object->activeInHierarchy()) continue;
        const float speed = magnitude(c.velocity);
        // A car coming the other way close ahead: keep well to the right of the lane.
        {
            const Vec3 rel = c.position - b.rear;
            const float side = b.forward.z * rel.x - b.forward.x * rel.z;
            if (glm::dot(rel, b.forward) > 0 && magnitude(rel) < kOncomingRange && side < 0 && side > -8 &&
                glm::dot(c.velocity, b.forward) < -0.5f * speed)
                oncoming_ = true;
        }
        if (magnitude(c.position - b.rear) > reach + kCorridor + speed * kLookAhead) continue;
        const Vec3 rel = c.position - origin;
        const float ahead = glm::dot(rel, b.forward);
        const float side = b.forward.z * rel.x - b.forward.x * rel.z;
        // Following the bus: not in its way.
        if (ahead < noseOffset_ && glm::dot(c.velocity, b.forward) > 0.7f * speed && speed > 0.5f) continue;
        // A held car clear of the bus's line (its hull more than half a bus and half a car to
        // the side), or beside its front, is passed by; one in its line is backed off from.
        const bool clearSide = std::fabs(side) > kClearSide;
        const bool besideFront = std::fabs(side) < 3.5f && std::fabs(side) > kClearSide - 0.5f && ahead < noseOffset_ + 1.5f;
        if (speed < 0.5f && ahead < noseOffset_ + 3 && (clearSide || besideFront)) continue;
        for (float t = 0; t <= kLookAhead; t += kLookStep) {
            const Vec3 at = t == 0 ? c.position : carAhead(c, speed * t);
            // The nearest point of the route ahead, from the middle of the bus on.
            float best = -1;
            // The bus's own line ahead counts as well, over a short way: off the
            // route (running wide out of a bend) it may stand in the other lane.
            for (float s = nose * 0.5f; s <= reach; s += kResample)
                if (magnitude(at - pointAhead(s)) < kCorridor ||
                    (s < nose + kOwnLine && magnitude(at - (origin + b.forward * (s + rearOffset_))) < kCorridor)) {
                    best = s;
                    break;
                }
            if (best < 0) continue;
            // Where it will cross, the bus's front gone past by then with a second
            // to spare: the car meets the zone along the bus's side and waits.
            if (t > 0 && t > kClearMargin + timeToCover(b.speed, best - nose)) continue;
            // A car going our way may be followed at its own speed; one crossing is waited for.
            const Vec3 dir = normalizedOrZero(pointAhead(best + 1) - pointAhead(best));
            const float along = t == 0 ? std::max(0.0f, glm::dot(c.velocity, dir)) : 0;
            const float room = std::max(0.0f, best - nose - kCarGap);
            const float lim = std::sqrt(along * along + 2 * style_.trafficDecel * room);
            // Wherever on its course it comes nearest: a turning car sweeps towards the bus.
            if (lim < limit) limit = lim, heldAhead_ = c.mover && c.mover->isPaused();
        }
    }
    return limit;
}

bool RouteDriver::carBehind(const Bus& b) const {
    for (const Car& c : traffic_) {
        const Vec3 rel = c.position - b.rear;
        const float side = b.forward.z * rel.x - b.forward.x * rel.z;
        if (glm::dot(rel, b.forward) < 0 && glm::dot(rel, b.forward) > -12 && std::fabs(side) < 3.5f) return true;
    }
    return false;
}

void RouteDriver::setHeld(const char* control, bool& held, bool on) {
    if (held == on) return;
    held = on;
    if (on)
        p_.hold(control);
    else
        p_.release(control);
}

void RouteDriver::steer(float demand) {
    // The buttons turn the wheels to full lock or let them go: tapped in a
    // running balance they give, on average, the turn asked for.
    sigma_ += std::clamp(demand, -1.0f, 1.0f);
    int want = 0;
    if (sigma_ >= 0.5f)
        want = 1, sigma_ -= 1;
    else if (sigma_ <= -0.5f)
        want = -1, sigma_ += 1;
    if (want == steering_) return;
    if (steering_ == 1) p_.release(hud_.right);
    if (steering_ == -1) p_.release(hud_.left);
    if (want == 1) p_.hold(hud_.right);
    if (want == -1) p_.hold(hud_.left);
    steering_ = want;
}

void RouteDriver::pedals(float speed, float target) {
    if (speed < target - 0.4f) {
        setHeld(hud_.brake, brake_, false);
        setHeld(hud_.accelerator, accel_, true);
    } else if (speed > target + 0.6f && speed > 0.3f) {
        setHeld(hud_.accelerator, accel_, false);
        setHeld(hud_.brake, brake_, true);
    } else {
        setHeld(hud_.accelerator, accel_, false);
        // Held at a standstill the brake would reverse the bus.
        setHeld(hud_.brake, brake_, false);
    }
}

void RouteDriver::releaseAll() {
    setHeld(hud_.accelerator, accel_, false);
    setHeld(hud_.brake, brake_, false);
    steer(0);
    if (steering_ == 1) p_.release(hud_.right);
    if (steering_ == -1) p_.release(hud_.left);
    steering_ = 0;
    sigma_ = 0;
}

RouteDriver::Phase RouteDriver::update() {
    if (phase_ == Phase::Done || route_.size() < 2) return phase_ = Phase::Done;
    Bus bus;
    if (!readBus(bus)) return phase_;
    watchTraffic();
    while (nextStop_ < route_.size() && route_[nextStop_].stop == RouteStop::None) ++nextStop_;
    const RouteStop stop = nextStop_ < route_.size() ? route_[nextStop_].stop : RouteStop::None;

    if (phase_ == Phase::Driving && bus.frozen && stop != RouteStop::None) {
        releaseAll();
        phase_ = stop == RouteStop::FinalBay ? Phase::Done : Phase::Parked;
        return phase_;
    }
    if (phase_ == Phase::Parked) {
        if (p_.isShown(hud_.door)) {
            p_.press(hud_.door);
            phase_ = Phase::Boarding;
        }
        return phase_;
    }
    if (phase_ == Phase::Boarding) {
        if (bus.frozen) return phase_;
        ++nextStop_;
        phase_ = Phase::Driving;
    }

    advance(bus.rear);
    if (seg_ + 2 >= route_.size() && segT_ >= 1) {
        releaseAll();
        return phase_ = Phase::Done;
    }
    const float speed = bus.speed;
    const float clear = style_.giveWay ? giveWay(bus) : 1e9f;
    target_ = std::min(speedAt(wheelbase_ + 2), clear);
    // A car held across the way by the bus's own zone waits for the bus, and the bus for it:
    // back off a little, as a driver would, to let it through.
    waitFor_ = heldAhead_ && clear < 0.3f && std::fabs(speed) < 0.3f ? waitFor_ + kFrame : 0;
    if (waitFor_ > 1.5f && !carBehind(bus)) {
        waitFor_ = 0;
        reverseFor_ = 2;
    }

    // Backing off an obstacle: reverse a little with the wheel the other way.
    if (reverseFor_ > 0) {
        reverseFor_ -= kFrame;
        setHeld(hud_.accelerator, accel_, false);
        setHeld(hud_.brake, brake_, true);
        steer(0);
        if (reverseFor_ <= 0) setHeld(hud_.brake, brake_, false);
        return phase_;
    }
    stuckFor_ = accel_ && std::fabs(speed) < 0.3f ? stuckFor_ + kFrame : 0;
    if (stuckFor_ > 3) {
        stuckFor_ = 0;
        reverseFor_ = 2;
        return phase_;
    }

    // Pure pursuit from the rear axle: the arc through a point ahead on the route.
    const float look = std::clamp(5 + 0.6f * std::fabs(speed), 7.0f, 15.0f);
    const Vec3 right(bus.forward.z, 0, -bus.forward.x);
    const Vec3 to = pointAhead(look) + (oncoming_ && style_.giveWay ? right * kKeepRight : Vec3(0)) - bus.rear;
    const float side = bus.forward.z * to.x - bus.forward.x * to.z;
    const float ahead = glm::dot(bus.forward, to);
    const float alpha = std::atan2(side, ahead);
    const float dist = std::max(1.0f, magnitude(to));
    const float wheel = std::atan(2 * wheelbase_ * std::sin(alpha) / dist) * kRad2Deg;
    steer(wheel / kMaxSteerDegrees);
    pedals(speed, target_);
    return phase_;
}

PlayerTask driveBusLevel(Player& p, std::vector<RoutePoint> route, DriveStyle style) {
    const HudControls hud;
    co_await p.waitUntil([&p, &hud] { return p.isShown(hud.ok); }, 20);
    co_await p.waitFrames(10);
    // An advert may still cover the screen (arriving from the garage), and then
    // the tap lands on it: tap OK again until the driving controls show.
    for (int tries = 0; tries < 30 && !p.isShown(hud.accelerator); ++tries) {
        if (p.isShown(hud.ok)) p.press(hud.ok);
        co_await p.waitFrames(30);
    }
    RouteDriver driver(p, std::move(route), style, hud);
    while (driver.update() != RouteDriver::Phase::Done) co_await p.waitFrames(1);
    co_await p.waitUntil([&p, &hud] { return p.isShown(hud.complete); }, 60);
}

}  // namespace sktools
