// Worker boot: WorkerEnvironment::bootstrap of the fixture application in a fresh context until its
// ready binding has run, beside the floor: the same script texts evaluated in order in a bare script
// context, with a few lines of script standing in for the bridge and "onEnvironmentReady" and each
// module's text handed into script from native code when the boot asks for it (BareWorkerScript.h).
// Boots of each kind alternate in one run; the counters are both medians (ms) and their ratio.
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "TestSupport/Worker/FixtureModulePlugin.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/ProgramMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using bench::median;

constexpr int kBootsPerIteration = 20;

struct Boot {
    testsupport::WorkerFixture fixture = testsupport::WorkerFixture::load();
    corvessa::ResourceProvider resources = fixture.resourceProvider();
    corvessa::ModuleProvider modules = fixture.moduleProvider();
    bench::WorkerFloor floor = bench::workerFloor(fixture);

    double environmentSeconds() const {
        auto environment = corvessa::WorkerEnvironment::make(
            bench::workerBaseURL(),
            {std::make_shared<testsupport::FixtureModulePlugin>(fixture.app()),
             std::make_shared<corvessa::JSLoggerPlugin>()},
            {}, {}, corvessa::WorkerEnvironmentState::startingState(), nullptr, nullptr, false);
        const auto start = std::chrono::steady_clock::now();
        environment->bootstrap("worker", fixture.manifest(), resources, modules);
        while (!environment->boundContext()) std::this_thread::yield();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double floorSeconds() const { return bench::evaluateInBareContext(floor); }
};

void BM_WorkerBoot(benchmark::State& state) {
    Boot boot;
    std::vector<double> environment;
    std::vector<double> floor;
    for (auto _ : state) {
        for (int i = 0; i < kBootsPerIteration; ++i) {
            environment.push_back(boot.environmentSeconds());
            floor.push_back(boot.floorSeconds());
        }
    }
    const double environmentMedian = median(environment);
    const double floorMedian = median(floor);
    state.counters["boot_median_ms"] = environmentMedian * 1000;
    state.counters["floor_median_ms"] = floorMedian * 1000;
    state.counters["ratio"] = environmentMedian / floorMedian;
}

BENCHMARK(BM_WorkerBoot)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_PROGRAM_MAIN()
