// The main function of a Google Benchmark program: it starts and ends as the host's entry does (a
// ProgramRun, Platform/Program/ProgramRun.h), and runs the benchmarks the command line selects.
#pragma once

#include "Platform/Program/ProgramRun.h"

#include <benchmark/benchmark.h>

#define BENCH_PROGRAM_MAIN()                                              \
    int main(int argc, char** argv) {                                     \
        const platform::program::ProgramRun programRun;                   \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
