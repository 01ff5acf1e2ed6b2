// What tests of the process's exit watch it by: the line the exit sequence logs when its grace runs out,
// a static that tells stderr when the statics are destroyed, and a thread-local object with a destructor,
// as the layers' per-thread caches are (formats of dates, collators, the queues a thread runs), that
// tells whether it is still whole.
#pragma once

#include <cstdio>

namespace platform::dispatch::testing {

inline constexpr const char* kGraceRanOut = "The exit's grace of 2 s ran out with work still running on: ";

// Made as a static: tells stderr "statics destroyed" when the statics are destroyed at exit.
struct StaticsWitness {
    ~StaticsWitness() { std::fputs("statics destroyed\n", stderr); }
};

inline thread_local bool threadCacheDestroyed = false;

struct ThreadCache {
    ~ThreadCache() { threadCacheDestroyed = true; }
    // "cache destroyed" once this thread's cache is destroyed, else "cache whole".
    const char* state() const { return threadCacheDestroyed ? "cache destroyed" : "cache whole"; }
};

inline thread_local ThreadCache threadCache;

}  // namespace platform::dispatch::testing
