// The start of every benchmark program, as the host's entry starts (Tarvelle/Sources/main.cpp), so that a
// benchmark measures what the program does: the programs' allocator and script engine settings, before any
// thread starts (without them, a torn-down screen's small blocks are merged in one burst inside whichever
// timed step makes the next large request), and the calling thread named the owner of the main queue (left
// unnamed, every main-thread check asks the kernel for the thread's and the process's ids).
//
// Thread safety: called once, first thing in main, before any other thread exists.
#pragma once

#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Script/EngineSettings.h"

namespace bench {

inline void startAsTheProgram() {
    platform::foundation::applyAllocatorSettings();
    platform::script::applyScriptEngineSettings();
    platform::dispatch::MainQueue::setMainThread();
}

}  // namespace bench
