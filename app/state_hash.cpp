/*
 * Reduces the engine's state to one 64-bit number by feeding a running hash with the rigid bodies,
 * then the saved integers, then the saved floats. Each record opens with a text tag that keeps the
 * three kinds apart. The order of the calls is part of the result: moving, adding or dropping one
 * changes the hashes, which then no longer compare with earlier ones.
 */
#include "state_hash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"

namespace skapp {

namespace {

// 64-bit FNV-1a.
class Fnv {
public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            // Unsigned overflow wraps modulo 2^64, which the hash relies on.
            h_ *= 0x100000001b3ull;
        }
    }
    void text(std::string_view s) {
        bytes(s.data(), s.size());
        bytes("", 1);  // the terminator keeps "ab"+"c" apart from "a"+"bc"
    }
    // Feeds the value's bytes in memory order, so machines of different byte order give different
    // hashes.
    void integer(int64_t v) { bytes(&v, sizeof v); }
    // Rounded to 1e-6 so that printing and re-reading a value cannot change the
    // hash; a value that is not finite hashes as one marker of its own.
    void number(double v) {
        if (!std::isfinite(v)) return text(std::isnan(v) ? "nan" : (v > 0 ? "+inf" : "-inf"));
        // 0.1234567 becomes 123457, and both zeros become 0. Magnitudes must stay below about
        // 9.2e12 to fit the integer after scaling.
        integer(std::llround(v * 1e6));
    }
    void vec(const sk::Vec3& v) {
        number(v.x);
        number(v.y);
        number(v.z);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t stateHash(sk::Engine& engine) {
    Fnv h;
    engine.forEachObject([&](sk::SceneObject& o) {
        for (auto& c : o.components()) {
            // The type test is what makes the static_cast below valid.
            if (c->isDestroyed() || !c->type().isA(sk::typeOf<sk::RigidBody>())) continue;
            const auto& rb = static_cast<const sk::RigidBody&>(*c);
            h.text("body");
            h.vec(rb.position());
            const sk::Quat q = rb.rotation();
            h.number(q.w);
            h.number(q.x);
            h.number(q.y);
            h.number(q.z);
            h.vec(rb.velocity());
            h.vec(rb.angularVelocity());
        }
    });

    const sk::SaveStore::Contents& saved = engine.store().contents();
    // Pointers are sorted instead of the entries, which leaves the store untouched and makes the
    // order in which keys were saved irrelevant.
    std::vector<const sk::SaveStore::IntEntry*> ints;
    for (const auto& e : saved.ints) ints.push_back(&e);
    std::sort(ints.begin(), ints.end(), [](auto* a, auto* b) { return a->key < b->key; });
    for (const auto* e : ints) {
        h.text("int");
        h.text(e->key);
        h.integer(e->value);
    }
    std::vector<const sk::SaveStore::FloatEntry*> floats;
    for (const auto& e : saved.floats) floats.push_back(&e);
    std::sort(floats.begin(), floats.end(), [](auto* a, auto* b) { return a->key < b->key; });
    for (const auto* e : floats) {
        h.text("float");
        h.text(e->key);
        h.number(e->value);
    }
    return h.value();
}

std::string stateLine(sk::Engine& engine) {
    char buf[32];
    // Zero-padded to 16 digits, so the line is always 23 characters long.
    std::snprintf(buf, sizeof buf, "state: %016llx", static_cast<unsigned long long>(stateHash(engine)));
    return buf;
}

}  // namespace skapp
