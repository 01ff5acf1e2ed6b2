// A program's run, held by its entry (main) from its first line to its return: the one start and the one
// exit of every program of this tree (the host, its runner, the benchmarks), in the manner of an
// at-exit manager.
//
// Making it applies the process's settings before any other thread exists: the allocator's
// (Platform/Foundation/AllocatorSettings.h) and the script engine's (Platform/Script/EngineSettings.h), and
// names the calling thread the main queue's owner (MainQueue::setMainThread). Destroying it, as main
// returns, runs the process's exit sequence (Platform/Dispatch/ProcessExit.h) there and then, while every
// static object and every thread-local object is whole; the exit() that follows finds it done.
//
// Thread safety: made first thing in main, on its thread, before any other thread exists; one per process.
#pragma once

#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Program/Export.h"

namespace platform::program {

class PLATFORM_PROGRAM_EXPORT ProgramRun {
public:
    // `arenaLimit` as applyAllocatorSettings takes it. Throws std::runtime_error when the script engine
    // refuses its settings.
    explicit ProgramRun(int arenaLimit = foundation::kAllocatorArenaLimit);
    // Runs the exit sequence.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
};

}  // namespace platform::program
