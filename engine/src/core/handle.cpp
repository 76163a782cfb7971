// The process-wide table of handle slots.
#include "engine/handle.h"

namespace sk::detail {

std::vector<Slot>& HandleTable::slots() {
    // Slot 0 is never handed out, so a zeroed handle is always empty.
    static std::vector<Slot> s(1);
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
        s[i].ptr = t;
        return i;
    }
    s.push_back(Slot{t, 1});
    return static_cast<uint32_t>(s.size() - 1);
}

void HandleTable::invalidate(uint32_t index) {
    auto& s = slots()[index];
    if (++s.gen == 0) s.gen = 1;  // generation 0 means "never set"
}

void HandleTable::release(uint32_t index) {
    auto& s = slots()[index];
    s.ptr = nullptr;
    if (++s.gen == 0) s.gen = 1;
    freeList().push_back(index);
}

}  // namespace sk::detail
