/*
 * Turns overlap events per collider pair into one answer per object. enter() purges, finds or
 * claims the object's slot and counts the pair on its collider's entry; leave() counts down and
 * frees the entry, then the slot. An occupied slot thus stands for an object inside, which enter()
 * and inside() rely on.
 */
#include "ballrun/entry_filter.h"

namespace ballrun {

bool EntryFilter::Slot::empty() const {
    for (const Entry& e : colliders)
        if (e.pairs > 0) return false;
    return true;
}

void EntryFilter::purge() {
    for (Slot& s : slots_) {
        if (!s.object) continue;
        if (!s.object->activeInHierarchy()) {
            s = Slot{};
            continue;
        }
        for (Entry& e : s.colliders)
            if (e.pairs > 0 && (!e.collider || !e.collider->isActiveAndEnabled())) e = Entry{};
        // With its last entry gone the object counts as outside, so its next entry is reported
        // again.
        if (s.empty()) s = Slot{};
    }
}

EntryFilter::Slot* EntryFilter::find(const sk::SceneObject& object) {
    for (Slot& s : slots_)
        if (s.object.get() == &object) return &s;
    return nullptr;
}

bool EntryFilter::enter(const sk::Collider& other) {
    purge();
    sk::SceneObject& object = other.object();
    Slot* slot = find(object);
    // Taken before a slot is claimed, because the claim itself makes the object look inside.
    const bool wasInside = slot != nullptr;
    if (!slot) {
        for (Slot& s : slots_)
            if (!s.object) {
                slot = &s;
                break;
            }
        if (!slot) return true;  // no room: react, as without the filter
        slot->object = object.ref();
    }
    Entry* free = nullptr;
    for (Entry& e : slot->colliders) {
        if (e.pairs > 0 && e.collider.get() == &other) {
            // One collider can overlap through several pairs; its entry is freed after as many
            // leaves.
            ++e.pairs;
            return !wasInside;
        }
        if (e.pairs == 0 && !free) free = &e;
    }
    if (free) *free = Entry{sk::Ref<sk::Collider>(&other), 1};
    return !wasInside;
}

void EntryFilter::leave(const sk::Collider& other) {
    Slot* slot = find(other.object());
    if (!slot) return;
    for (Entry& e : slot->colliders)
        if (e.pairs > 0 && e.collider.get() == &other && --e.pairs == 0) e = Entry{};
    if (slot->empty()) *slot = Slot{};
}

int EntryFilter::inside() {
    purge();
    int n = 0;
    for (const Slot& s : slots_) n += s.object ? 1 : 0;
    return n;
}

}  // namespace ballrun
