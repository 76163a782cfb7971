// Counts heap allocations made through the global operator new. Linking this
// library into a test or benchmark binary replaces operator new there, so
// tests and benchmarks can show that per-frame and per-step paths allocate
// nothing. Counts all threads.
#pragma once

#include <cstdint>

namespace skalloc {
uint64_t allocations();
}  // namespace skalloc
