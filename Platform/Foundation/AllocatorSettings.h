// The C library allocator's settings for a whole process, applied by a program's entry before any thread
// starts (programs and benchmarks alike, so that a benchmark measures what the program does).
//
// - At most `arenaLimit` arenas: a few arenas keep the resident size of many threads low.
// - A fixed mapping threshold of kMappingThreshold: blocks up to it come from the arenas and are reused
//   there; larger ones are mapped and given back whole when freed. Left to itself the allocator raises the
//   threshold to the largest block freed so far, and then large transient buffers (an answer's text, a
//   save's text) are carved out of the arenas and leave them fragmented.
// - A trim threshold of kTrimThreshold: up to that much free memory stays at the top of an arena instead
//   of being given back after each burst, so buffers made and freed over and over (one per chunk of
//   work) do not touch fresh pages each time.
// - No fast bins (M_MXFAST 0): a small block freed past the per-thread cache is merged with its free
//   neighbours at once. With fast bins it is only parked, and the next request of 1 KB or more merges
//   everything parked since in one go: after a screen of a few thousand elements is torn down, the next
//   screen's first large request (a file buffer, a growing vector) stalled for 4 to 5 ms doing that.
//   The per-thread cache still serves the hot small sizes without a lock.
//
// Thread safety: call once, before any other thread exists.
#pragma once

#include <malloc.h>

#include <cstddef>

namespace platform::foundation {

inline constexpr int kAllocatorArenaLimit = 2;
inline constexpr std::size_t kMappingThreshold = 1024 * 1024;
inline constexpr std::size_t kTrimThreshold = 32 * 1024 * 1024;

// Applies the settings above; an `arenaLimit` of 0 leaves the allocator's own arena limit.
inline void applyAllocatorSettings(int arenaLimit = kAllocatorArenaLimit) {
    if (arenaLimit > 0) mallopt(M_ARENA_MAX, arenaLimit);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappingThreshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kTrimThreshold));
    mallopt(M_MXFAST, 0);
}

}  // namespace platform::foundation
