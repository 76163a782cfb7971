// The log under an error repeated every frame: counted, not written, and with no
// allocation per line.
#include <benchmark/benchmark.h>

#include "alloc_counter/alloc_counter.h"
#include "engine/log.h"

namespace {

void BM_LogRepeatedError(benchmark::State& state) {
    sk::Log& log = sk::log();
    log.setStdout(false);
    log.setCapture(false);
    const char* line = "MissingReference in Faulty.everyFrame on 'faulty': reference is not set";
    log.error(line);
    uint64_t allocBefore = skalloc::allocations();
    uint64_t lines = 0;
    for (auto _ : state) {
        log.error(line);
        ++lines;
    }
    uint64_t allocs = skalloc::allocations() - allocBefore;
    log.flush();
    state.counters["allocs_per_line"] = lines ? static_cast<double>(allocs) / static_cast<double>(lines) : 0;
}
BENCHMARK(BM_LogRepeatedError);

}  // namespace
