// Model files: reading a bus-sized .glb (about 5,700 triangles in 6 meshes)
// and a 30-node hierarchy, from bytes already in memory (the reader alone)
// and from the file (as the scene loader thread does).
//
//   build/bench/bench_engine --benchmark_filter=Model
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/model_file.h"

namespace {

// Four benchmarks over two model files, each a one-line wrapper that passes a file name to a
// shared body. readFromMemory fetches the bytes once before its loop, so its timing covers the
// parsing alone, while readFromFile goes back to the path on each pass and so includes file
// access.
std::string dataPath(const char* name) { return std::string(SK_BENCH_DATA_DIR) + "/" + name; }

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A file that cannot
// be opened gives an empty vector and no error here, which leaves the reader to reject it.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void readFromMemory(benchmark::State& state, const char* name) {
    const std::vector<uint8_t> bytes = bytesOf(dataPath(name));
    size_t triangles = 0;
    for (auto _ : state) {
        // A fresh model for each pass, so that no pass reuses storage from the one before;
        // destroying it is part of the timed work.
        sk::ModelFile m;
        std::string error;
        if (!sk::readModelFile(bytes, name, m, error)) state.SkipWithError(error.c_str());
        // Overwritten and not summed: the counter shows the size of one model, however many passes
        // run.
        triangles = m.triangleCount();
        benchmark::DoNotOptimize(m);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void readFromFile(benchmark::State& state, const char* name) {
    const std::string path = dataPath(name);
    for (auto _ : state) {
        sk::ModelFile m;
        std::string error;
        if (!sk::loadModelFile(path, m, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(m);
    }
}

void BM_ModelReadBus(benchmark::State& s) { readFromMemory(s, "bench_bus.glb"); }
void BM_ModelReadRig(benchmark::State& s) { readFromMemory(s, "bench_rig.glb"); }
void BM_ModelLoadBusFile(benchmark::State& s) { readFromFile(s, "bench_bus.glb"); }
void BM_ModelLoadRigFile(benchmark::State& s) { readFromFile(s, "bench_rig.glb"); }

}  // namespace

BENCHMARK(BM_ModelReadBus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelReadRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelLoadBusFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelLoadRigFile)->Unit(benchmark::kMicrosecond);
