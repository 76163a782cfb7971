// Counts heap allocations made through the global operator new in this test
// binary, so tests can check that per-frame paths do not allocate.
#pragma once

#include <cstdint>

namespace sktest {
uint64_t allocationCount();
}  // namespace sktest
