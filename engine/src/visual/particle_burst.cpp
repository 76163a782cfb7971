// Particle bursts: storage made once, particles thrown out by Play and moved
// every frame, dead ones swapped out of the living range.
#include "engine/visual/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sk {

namespace {

// Room for 64 entries is reserved at first use, so the list does not reallocate until more bursts
// than that are enabled at once.
std::vector<ParticleBurst*>& liveList() {
    static std::vector<ParticleBurst*> list = [] {
        std::vector<ParticleBurst*> v;
        v.reserve(64);
        return v;
    }();
    return list;
}

void forget(ParticleBurst* b) {
    auto& list = liveList();
    list.erase(std::remove(list.begin(), list.end(), b), list.end());
}

float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

const std::vector<ParticleBurst*>& liveParticleBursts() { return liveList(); }

void ParticleBurst::describe(TypeBuilder<ParticleBurst>& t) {
    t.field("count", &ParticleBurst::count)
        .field("speed", &ParticleBurst::speed)
        .field("speedVariation", &ParticleBurst::speedVariation)
        .field("spread", &ParticleBurst::spread)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("lifetimeVariation", &ParticleBurst::lifetimeVariation)
        .field("gravity", &ParticleBurst::gravity)
        .field("startSize", &ParticleBurst::startSize)
        .field("endSize", &ParticleBurst::endSize)
        .field("startColor", &ParticleBurst::startColor)
        .field("endColor", &ParticleBurst::endColor)
        .field("texture", &ParticleBurst::texture)
        .field("additive", &ParticleBurst::additive)
        .field("playOnEnable", &ParticleBurst::playOnEnable)
        .field("seed", &ParticleBurst::seed);
    t.op("Play", &ParticleBurst::Play).op("Stop", &ParticleBurst::Stop);
}

void ParticleBurst::checkFields(FieldCheck& check) const {
    auto range = [&](const char* field, float v, float lo, float hi) {
        // Written as a negated test so that NaN, which fails both comparisons, is reported too.
        if (!(v >= lo && v <= hi)) check.error(field, number(v) + " is outside " + number(lo) + " .. " + number(hi));
    };
    if (count < 1 || count > kMaxCount)
        check.error("count", std::to_string(count) + " is outside 1 .. " + std::to_string(kMaxCount));
    if (!(lifetime > 0) || !std::isfinite(lifetime)) check.error("lifetime", "must be more than 0 seconds");
    if (!std::isfinite(speed)) check.error("speed", "is not a number");
    if (!std::isfinite(gravity)) check.error("gravity", "is not a number");
    range("spread", spread, 0, 180);
    range("speedVariation", speedVariation, 0, 1);
    range("lifetimeVariation", lifetimeVariation, 0, 1);
    if (!(startSize >= 0) || !std::isfinite(startSize)) check.error("startSize", "must be 0 or more");
    if (!(endSize >= 0) || !std::isfinite(endSize)) check.error("endSize", "must be 0 or more");
}

// Copies the settings only. The copy starts with no particles, makes its own storage and random
// state in reserve(), and joins the live list when it is enabled.
ParticleBurst::ParticleBurst(const ParticleBurst& o)
    : Behaviour(o),
      count(o.count),
      speed(o.speed),
      speedVariation(o.speedVariation),
      spread(o.spread),
      lifetime(o.lifetime),
      lifetimeVariation(o.lifetimeVariation),
      gravity(o.gravity),
      startSize(o.startSize),
      endSize(o.endSize),
      startColor(o.startColor),
      endColor(o.endColor),
      texture(o.texture),
      additive(o.additive),
      playOnEnable(o.playOnEnable),
      seed(o.seed) {}

ParticleBurst::~ParticleBurst() { forget(this); }

// Does its work once: when storage exists it returns, so raising count later adds no room and
// changing seed no longer has an effect.
void ParticleBurst::reserve() {
    if (!particles_.empty()) return;
    particles_.resize(static_cast<size_t>(std::clamp(count, 1, kMaxCount)));
    rng_ = static_cast<uint32_t>(seed) * 2654435761u + 0x9e3779b9u;
    // xorshift maps 0 to 0, so a zero state would make random01() return 0 for good.
    if (rng_ == 0) rng_ = 1;
}

void ParticleBurst::onCreate() { reserve(); }

void ParticleBurst::onEnable() {
    // Removing any earlier entry first keeps the burst in the list at most once.
    forget(this);
    liveList().push_back(this);
    if (playOnEnable) Play();
}

void ParticleBurst::onDisable() {
    forget(this);
    Stop();
}

float ParticleBurst::random01() {
    // xorshift32: cheap, and the burst's own.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result is at
    // least 0 and below 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

// Restarts the burst by overwriting particles from index 0, including those still alive. Does
// nothing while inactive or disabled. The random state runs on between calls, so a second play
// continues the sequence rather than repeating the first.
void ParticleBurst::Play() {
    if (!isActiveAndEnabled()) return;
    reserve();
    ++plays_;
    alive_ = std::clamp(count, 0, capacity());
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    // With spread 90, cosMax is about 0 and cosA runs from 1 down to 0, half a sphere; with spread
    // 0, cosA stays 1 and each particle leaves along the object's own up axis.
    const float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
    const float sv = std::clamp(speedVariation, 0.0f, 1.0f);
    const float lv = std::clamp(lifetimeVariation, 0.0f, 1.0f);
    const float life = lifetime > 0 ? lifetime : 0.001f;
    for (int i = 0; i < alive_; ++i) {
        // Uniform over the spherical cap around +Y.
        const float cosA = 1 - random01() * (1 - cosMax);
        const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
        const float around = random01() * 2 * kPi;
        const Vec3 dir(sinA * std::cos(around), cosA, sinA * std::sin(around));
        Particle& p = particles_[static_cast<size_t>(i)];
        p.position = origin;
        // The variation only slows particles: speed 10 with sv 0.2 gives speeds between 8 and 10.
        p.velocity = rot * dir * (speed * (1 - sv * random01()));
        p.age = 0;
        p.lifetime = life * (1 - lv * random01());
        if (p.lifetime <= 0) p.lifetime = 0.001f;
    }
}

void ParticleBurst::Stop() { alive_ = 0; }

void ParticleBurst::simulate(float dt) {
    if (alive_ == 0 || !(dt > 0)) return;
    const Vec3 fall(0, -gravity * dt, 0);
    for (int i = 0; i < alive_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the gap and i stays put, so the moved one still gets
            // its step in this pass. The order of the living particles is not kept.
            p = particles_[static_cast<size_t>(--alive_)];
            continue;
        }
        // Velocity changes before position, so gravity already acts in a particle's first step.
        // Swapping the two lines would alter the paths.
        p.velocity += fall;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleBurst::everyFrame() { simulate(deltaTime()); }

// Runs linearly from startSize at birth to endSize at death: sizes 2 and 1 give 1.5 at half the
// lifetime. The division needs a lifetime above 0, which Play() ensures.
float ParticleBurst::sizeOf(const Particle& p) const {
    const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return std::max(0.0f, lerpUnclamped(startSize, endSize, f));
}

Color ParticleBurst::colorOf(const Particle& p) const {
    const float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return Color{lerpUnclamped(startColor.r, endColor.r, f), lerpUnclamped(startColor.g, endColor.g, f),
                 lerpUnclamped(startColor.b, endColor.b, f), lerpUnclamped(startColor.a, endColor.a, f)};
}

}  // namespace sk
