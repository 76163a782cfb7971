// Writes to the save store happen every frame and every physics step ("Time",
// "BusSpeed", the joystick axes), so a write of an existing key must stay an
// in-memory update: no I/O, no allocation.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter/alloc_counter.h"
#include "engine/save_store.h"

namespace {

// The keys a running level holds, so the lookups see a realistic table.
void fillLikeAGame(sk::SaveStore& store) {
    const char* ints[] = {"CurrentLevel", "totalLevels", "UserCash", "SelectedBus", "SelectedMode",
                          "Controls", "ShowRateDialog", "AlreadyRated"};
    for (const char* k : ints) store.setInt(k, 1);
    for (int n = 1; n <= 10; ++n) store.setInt("level" + std::to_string(n) + "stars", 2);
    for (int n = 2; n <= 5; ++n) store.setInt("Bus" + std::to_string(n) + "Status", 1);
    for (const char* k : {"Time", "BusSpeed", "JoyStickValX", "JoyStickValY"}) store.setFloat(k, 0.0f);
}

void report(benchmark::State& state, uint64_t allocs) {
    state.counters["allocs_per_write"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["ns_per_write"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The store's writer thread never runs here: the file is only ever written from
// tick/flush, so an in-memory store measures exactly the per-write path.
void BM_SaveStoreWrite(benchmark::State& state) {
    sk::SaveStore store("");
    fillLikeAGame(store);
    int value = 0;
    uint64_t before = skalloc::allocations();
    for (auto _ : state) {
        store.setInt("UserCash", ++value);
        benchmark::ClobberMemory();
    }
    report(state, skalloc::allocations() - before);
}
BENCHMARK(BM_SaveStoreWrite);

void BM_SaveStoreFloatWrite(benchmark::State& state) {
    sk::SaveStore store("");
    fillLikeAGame(store);
    float speed = 0.0f;
    uint64_t before = skalloc::allocations();
    for (auto _ : state) {
        speed = speed > 10.0f ? 0.0f : speed + 0.25f;
        store.setFloat("BusSpeed", speed);
        benchmark::ClobberMemory();
    }
    report(state, skalloc::allocations() - before);
}
BENCHMARK(BM_SaveStoreFloatWrite);

}  // namespace
