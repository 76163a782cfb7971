// The benchmarks' workloads for a fixed number of steps, for counting
// instructions under callgrind (tools/perf/count_instructions). Usage:
//
//     perf_workloads NAME STEPS
//
// sets the workload up as its benchmark does and runs STEPS steps, each inside
// perfMeasuredStep, the one function the counter collects in: set-up and
// tear-down are left out of the count.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "physics/bus_world.h"
#include "vehicle/bus_pair.h"

namespace {


[[gnu::noinline]] void perfMeasuredStep(const std::function<void()>& step) { step(); }

int run(const std::function<void()>& step, long steps) {
    for (long i = 0; i < steps; ++i) perfMeasuredStep(step);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: perf_workloads NAME STEPS\n");
        return 2;
    }
    const char* name = argv[1];
    const long steps = std::atol(argv[2]);
    if (!std::strcmp(name, "BM_VehicleStep")) {
        busbench::OurBus b;
        return run([&] { b.step(); }, steps);
    }
    if (!std::strcmp(name, "BM_RaycastVehicleStep")) {
        busbench::PeerBus b;
        return run([&] { b.step(1.0f); }, steps);
    }
    if (!std::strcmp(name, "FrozenBus")) {  // the bus of BM_VehicleStep, frozen where it drives
        busbench::OurBus b;
        b.body->setKinematic(true);
        b.step();
        return run([&] { b.step(); }, steps);
    }
    if (!std::strcmp(name, "BM_TwentyBuses")) {
        busbench::OurBuses b(busbench::kFleet);
        return run([&] { b.step(); }, steps);
    }
    if (!std::strcmp(name, "BM_TwentyRaycastVehicles")) {
        busbench::PeerBuses b(busbench::kFleet);
        return run([&] { b.step(1.0f); }, steps);
    }
    if (!std::strcmp(name, "BM_BusWorld")) {
        worldbench::BusWorld w(true);
        return run([&] { w.stepOnce(true); }, steps);
    }
    if (!std::strcmp(name, "BM_BusWorldBulletOnly")) {
        worldbench::BulletBusWorld w;
        return run([&] { w.stepOnce(); }, steps);
    }
    if (!std::strcmp(name, "BM_BusWorldNoExtras")) {
        worldbench::BusWorld w(false);
        w.world->setExtrasEnabled(false);
        return run([&] { w.stepOnce(false); }, steps);
    }
    std::fprintf(stderr, "perf_workloads: no workload named '%s'\n", name);
    return 2;
}
