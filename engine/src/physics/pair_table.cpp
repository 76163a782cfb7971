/*
 * Maps a 64-bit pair key to its record through a power-of-two slot array with linear probing,
 * whose slots hold positions in a dense vector. Lookup, insertion, growth and removal all rely on
 * slotOf(), which ends because at least half the slots stay empty. Insertion and removal can move
 * records, so a Pair pointer or reference must not be kept across them.
 */
#include "physics/pair_table.h"

namespace sk::phys {

PairTable::PairTable(size_t reserve) {
    // For example, a reserve of 100 gives 256 slots.
    size_t cap = 16;
    while (cap < reserve * 2) cap <<= 1;
    slots_.assign(cap, -1);
    mask_ = cap - 1;
    dense_.reserve(reserve);
}

// Returns the slot holding the key, or the empty one where it belongs.
size_t PairTable::slotOf(uint64_t key) const {
    size_t i = hash(key) & mask_;
    while (slots_[i] >= 0 && dense_[static_cast<size_t>(slots_[i])].key != key) i = (i + 1) & mask_;
    return i;
}

Pair* PairTable::find(uint64_t key) {
    int32_t d = slots_[slotOf(key)];
    return d >= 0 ? &dense_[static_cast<size_t>(d)] : nullptr;
}

Pair& PairTable::insert(uint64_t key) {
    // Growing comes before slotOf(), since it moves the slots. With 16 slots the ninth pair
    // triggers it.
    if ((dense_.size() + 1) * 2 > slots_.size()) grow();
    size_t s = slotOf(key);
    slots_[s] = static_cast<int32_t>(dense_.size());
    Pair p;
    p.key = key;
    p.a = static_cast<uint32_t>(key >> 32);
    p.b = static_cast<uint32_t>(key & 0xffffffffu);
    dense_.push_back(p);
    return dense_.back();
}

void PairTable::grow() {
    std::vector<int32_t> old(slots_.size() * 2, -1);
    slots_.swap(old);
    mask_ = slots_.size() - 1;
    for (size_t d = 0; d < dense_.size(); ++d) slots_[slotOf(dense_[d].key)] = static_cast<int32_t>(d);
}

void PairTable::removeAt(size_t i) {
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    size_t s = slotOf(dense_[i].key);
    slots_[s] = -1;
    size_t j = s;
    for (;;) {
        j = (j + 1) & mask_;
        if (slots_[j] < 0) break;
        // With s = 3 and j = 5, home 4 stays but home 3 moves.
        size_t home = hash(dense_[static_cast<size_t>(slots_[j])].key) & mask_;
        // Move the entry at j back to s if its home is not cyclically in (s, j].
        bool between = s <= j ? (home > s && home <= j) : (home > s || home <= j);
        if (!between) {
            slots_[s] = slots_[j];
            slots_[j] = -1;
            s = j;
        }
    }
    size_t last = dense_.size() - 1;
    if (i != last) {
        size_t ls = slotOf(dense_[last].key);
        dense_[i] = dense_[last];
        slots_[ls] = static_cast<int32_t>(i);
    }
    dense_.pop_back();
}

size_t PairTable::removeCollider(uint32_t id) {
    size_t removed = 0;
    for (size_t i = 0; i < dense_.size();) {
        if (dense_[i].a == id || dense_[i].b == id) {
            // No advance here: another pair may now sit at i.
            removeAt(i);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

void PairTable::clear() {
    for (auto& s : slots_) s = -1;
    dense_.clear();
}

}  // namespace sk::phys
