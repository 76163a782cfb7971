// The ball carries two colliders (its solid sphere and a slightly larger
// trigger sphere), and physics events come per collider pair: one entry of
// the ball into a volume reaches the scripts on both sides twice, once for
// each of its colliders. An EntryFilter keeps, per object on the other side,
// how many of the pairs overlap, so a script reacts to the first of them
// only, and again only after every pair has left. Fixed room, no allocation.
#pragma once

#include <array>

#include "engine/engine.h"
#include "engine/physics/collider.h"

namespace ballrun {

class EntryFilter {
public:
    static constexpr int kRoom = 16;             // objects inside at once
    static constexpr int kCollidersPerObject = 4;
    // True when `other`'s object was not inside through any pair yet.
    bool enter(const sk::Collider& other);
    void leave(const sk::Collider& other);
    void clear() { slots_ = {}; }
    // Objects inside now, for tests.
    int inside();

private:
    struct Entry {
        sk::Ref<sk::Collider> collider;
        int pairs = 0;
    };
    struct Slot {
        sk::ObjectRef object;
        std::array<Entry, kCollidersPerObject> colliders{};
        bool empty() const;
    };
    // A collider switched off, deactivated or destroyed while inside sends
    // no leave: such entries are dropped before every look-up.
    void purge();
    Slot* find(const sk::SceneObject& object);
    std::array<Slot, kRoom> slots_{};
};

}  // namespace ballrun
