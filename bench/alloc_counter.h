// Counts heap allocations made through the global operator new in this binary.
#pragma once

#include <atomic>
#include <cstdint>

namespace skbench {
extern std::atomic<uint64_t> g_allocations;
inline uint64_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace skbench
