// The main function of a benchmark of the program's own paths (its screens, its sync): the programs'
// allocator and script engine settings apply before any thread starts, as in the host's entry, so that
// the benchmark measures what the program does (without them, a torn-down screen's small blocks are merged in one burst
// inside whichever timed step makes the next large request).
#pragma once

#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Script/EngineSettings.h"

#include <benchmark/benchmark.h>

#define BENCH_PROGRAM_MAIN()                                          \
    int main(int argc, char** argv) {                                 \
        platform::foundation::applyAllocatorSettings();               \
        platform::script::applyScriptEngineSettings();                \
        benchmark::Initialize(&argc, argv);                           \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                          \
        benchmark::Shutdown();                                        \
        return 0;                                                     \
    }
