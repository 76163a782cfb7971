// The table of collider pairs that touched or overlapped in the last step.
// Open addressing over preallocated slots, plus a dense list for the walk that
// finds pairs which stopped touching; nothing allocates unless the table grows
// past what it was reserved for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sk::phys {

struct Pair {
    uint64_t key = 0;
    uint32_t a = 0, b = 0;  // collider ids, a < b
    uint64_t seen = 0;      // step in which it was last found
    bool trigger = false;
};

class PairTable {
public:
    explicit PairTable(size_t reserve = 1024);
    static uint64_t keyOf(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }
    Pair* find(uint64_t key);
    Pair& insert(uint64_t key);  // key must be absent
    size_t size() const { return dense_.size(); }
    Pair& at(size_t i) { return dense_[i]; }
    // Removes the pair at dense position i; the last pair moves into its place.
    void removeAt(size_t i);
    // Removes every pair naming collider id; returns how many went.
    size_t removeCollider(uint32_t id);
    void clear();

private:
    size_t slotOf(uint64_t key) const;
    void grow();
    static uint64_t hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return k;
    }
    std::vector<int32_t> slots_;  // dense index, or -1
    std::vector<Pair> dense_;
    size_t mask_ = 0;
};

}  // namespace sk::phys
