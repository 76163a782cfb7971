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
    target_ = speedAt(wheelbase_ + 2);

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
    const Vec3 to = pointAhead(look) - bus.rear;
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
