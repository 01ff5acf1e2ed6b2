// The main function of a Google Benchmark program: it starts and ends as the host's entry does (a
// ProgramRun, Platform/Program/ProgramRun.h), and runs the benchmarks the command line selects; and the
// least and the most of a benchmark's repetitions beside the library's mean, median and deviation.
#pragma once

#include "Platform/Program/ProgramRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

// `benchmark` with "min" and "max" aggregates of its repetitions (of its time and of every counter) beside
// the library's own, so that a run with repetitions prints each figure's least, median and most.
// Given to a benchmark's Apply().
inline void withLeastAndMost(benchmark::internal::Benchmark* benchmark) {
    benchmark
        ->ComputeStatistics("min", [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        })
        ->ComputeStatistics("max", [](const std::vector<double>& values) {
            return *std::max_element(values.begin(), values.end());
        });
}

}  // namespace bench

#define BENCH_PROGRAM_MAIN()                                              \
    int main(int argc, char** argv) {                                     \
        const platform::program::ProgramRun programRun;                   \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
