// Counts the allocations Bullet makes through its own aligned allocator, which
// the operator new counter does not see. Linking this library installs the
// counting allocator before main.
#pragma once

#include <cstdint>

namespace skalloc {
uint64_t bulletAllocations();
}  // namespace skalloc
