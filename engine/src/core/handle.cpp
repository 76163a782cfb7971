// The process-wide table of handle slots.
#include "engine/handle.h"

#include "engine/assert.h"

namespace sk::detail {

// The reference stays good for the life of the program, but its buffer moves when it grows, so
// acquire copies the new address and size into data_ and size_ after push_back.
std::vector<Slot>& HandleTable::slots() {
    // Slot 0 is never handed out, so a zeroed handle is always empty.
    static std::vector<Slot> s = [] {
        std::vector<Slot> v(1);
        // Returning v moves or elides it, and both keep the heap buffer, so this pointer still
        // fits s.
        data_ = v.data();
        size_ = 1;
        return v;
    }();
    return s;
}

std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

uint32_t HandleTable::acquire(Tracked* t) {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        uint32_t i = f.back();
        f.pop_back();
        SK_ASSERT(s[i].ptr == nullptr,
                  "handle table out of step: a slot on the free list is still in use; a Tracked was released "
                  "twice (destroy scene objects and components through the Engine, never delete them)");
        // The slot keeps the generation that release left. Taken at 1, then bumped by invalidate
        // and by release, it comes back with 3, so a recorded 1 does not match the new owner.
        s[i].ptr = t;
        return i;
    }
    s.push_back(Slot{t, 1});
    data_ = s.data();
    size_ = static_cast<uint32_t>(s.size());
    return size_ - 1;
}

// Moves the generation but leaves ptr set, so the slot stays owned and off the free list until
// release.
void HandleTable::invalidate(uint32_t index) {
    SK_ASSERT(index != 0 && index < slots().size() && slots()[index].ptr != nullptr,
              "handle table out of step: invalidating a slot nothing owns; invalidate only a live Tracked's own slot");
    auto& s = slots()[index];
    if (++s.gen == 0) s.gen = 1;  // generation 0 means "never set"
}

void HandleTable::release(uint32_t index, [[maybe_unused]] const Tracked* owner) {
    SK_ASSERT(index != 0 && index < slots().size() && slots()[index].ptr == owner,
              "handle table out of step: a slot released by something that does not own it; a Tracked was freed "
              "twice or its memory was overwritten (free scene objects and components only through the Engine)");
    auto& s = slots()[index];
    s.ptr = nullptr;
    if (++s.gen == 0) s.gen = 1;
    freeList().push_back(index);
}

}  // namespace sk::detail
