// Particle bursts: a puff of small camera-facing quads thrown out at once
// from the object (a ball changing, a coin picked up, nitro sparks). Each
// particle flies off along a random direction within `spread` degrees of the
// object's up axis, falls by `gravity`, and grows or shrinks and changes
// colour linearly over its life; the window layer draws them.
//
// The particles are kept in storage made when the burst is created, sized by
// `count` then: playing, replaying and every frame after that reuse it, and a
// later `count` above it is held to it. A burst plays when enabled (unless
// playOnEnable is false) and on Play; Play during a burst starts it afresh.
// Particles live in world space, advance by scaled frame time (a paused game
// holds them), and vanish when switched off. The random directions come from
// the burst's own seed, so bursts never disturb the game's random source and
// a run replays the same.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace sk {

class ParticleBurst : public Behaviour {
    SK_TYPE(ParticleBurst, Behaviour)
public:
    static constexpr int kMaxCount = 1000;

    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float lifetime = 1;
    };

    int count = 20;                 // particles per burst, 1 .. kMaxCount
    float speed = 3;                // metres per second at the start
    float speedVariation = 0.5f;    // 0 .. 1: speeds spread down to speed × (1 − this)
    float spread = 45;              // degrees off the object's up axis, 0 .. 180 (180: all round)
    float lifetime = 1;             // seconds
    float lifetimeVariation = 0;    // 0 .. 1: lives spread down to lifetime × (1 − this)
    float gravity = 0;              // metres per second² downwards (world −Y)
    float startSize = 0.2f;         // quad edge in metres, at birth
    float endSize = 0.05f;          // and at the end of its life
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    std::string texture;            // image asset; empty: a soft round dot
    bool additive = true;           // glows (adds light); false: blended over
    bool playOnEnable = true;
    int seed = 1;

    static void describe(TypeBuilder<ParticleBurst>& t);
    void checkFields(FieldCheck& check) const;

    ParticleBurst() = default;
    ParticleBurst(const ParticleBurst& o);
    ~ParticleBurst() override;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void everyFrame() override;

    // Throws out a new burst (does nothing while switched off).
    void Play();
    // Removes every particle at once.
    void Stop();
    bool isPlaying() const { return alive_ > 0; }
    int aliveCount() const { return alive_; }
    // How many particles the storage holds (count when it was created).
    int capacity() const { return static_cast<int>(particles_.size()); }
    // The living particles, in no particular order.
    std::span<const Particle> particles() const { return {particles_.data(), static_cast<size_t>(alive_)}; }
    // Plays started so far.
    int playCount() const { return plays_; }

    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    // Advances the living particles by `dt` seconds (what everyFrame does).
    void simulate(float dt);

private:
    void reserve();
    float random01();

    std::vector<Particle> particles_;
    int alive_ = 0;
    int plays_ = 0;
    uint32_t rng_ = 0;
};

// Bursts between their onEnable and onDisable, of every engine, for the window
// layer (the list keeps its capacity; a scene holds a handful).
const std::vector<ParticleBurst*>& liveParticleBursts();

}  // namespace sk
