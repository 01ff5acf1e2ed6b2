/*
 * Applies the process's settings when a run starts and runs the exit sequence when it ends.
 */
#include "Platform/Program/ProgramRun.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/ProcessExit.h"
#include "Platform/Script/EngineSettings.h"

namespace platform::program {

// If this throws, the destructor does not run, and so neither does its exit sequence.
ProgramRun::ProgramRun(int arenaLimit) {
    foundation::applyAllocatorSettings(arenaLimit);
    script::applyScriptEngineSettings();
    dispatch::MainQueue::setMainThread();
}

ProgramRun::~ProgramRun() { dispatch::runExitSequence(); }

}  // namespace platform::program
