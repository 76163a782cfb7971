/*
 * Puts malloc and free behind Bullet's aligned allocator and keeps a running total of allocations,
 * which frees never lower.
 */
#include "alloc_counter/bullet_allocations.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<uint64_t> g_bulletAllocs{0};
void* countedAlloc(size_t n) {
    // Relaxed order is enough, as the count guards no other data.
    g_bulletAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void countedFree(void* p) { std::free(p); }
struct InstallBulletCounter {
    InstallBulletCounter() { btAlignedAllocSetCustom(&countedAlloc, &countedFree); }
} g_install;
}  // namespace

namespace skalloc {
uint64_t bulletAllocations() { return g_bulletAllocs.load(std::memory_order_relaxed); }
}  // namespace skalloc
