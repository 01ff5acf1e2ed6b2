// The main function of a Google Benchmark program: it starts as the host's entry does (ProgramStart.h),
// then runs the benchmarks the command line selects.
#pragma once

#include "Bench/ProgramStart.h"

#include <benchmark/benchmark.h>

#define BENCH_PROGRAM_MAIN()                                              \
    int main(int argc, char** argv) {                                     \
        bench::startAsTheProgram();                                       \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
