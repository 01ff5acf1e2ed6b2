// The start of the process's exit, for the layers whose own threads run code of ours.
//
// exit() (a return from main included) first destroys the thread-local objects of the thread that calls
// it, then runs the exit handlers, which destroy the static objects, and last the libraries' own clean-ups
// (the TLS library's among them). Code of ours that still ran on another thread then would use what is
// being torn down. So such threads stop at the first of those steps, on the exiting thread: the worker
// pool takes no task from then on (see Internal/WorkerPool.h), and each stop registered here runs. A stop
// lets the work its threads are running finish, waiting for it until a deadline, starts no other, and
// keeps what waits, neither run nor destroyed, so that none of it runs while the process tears down.
//
// Thread safety: atProcessExit may be called from any thread.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <chrono>
#include <functional>

namespace platform::dispatch {

// How long the exit waits at most for the work that is running when it starts: work blocked on work that
// will never run (for example a sync onto the main queue) must not hang it.
inline constexpr std::chrono::seconds kExitGrace{2};

// Called at the start of the process's exit with the time by which the work it stops should be done.
using ExitStop = std::function<void(std::chrono::steady_clock::time_point deadline)>;

// Runs `stop` once when the process starts to exit: on the exiting thread, after the worker pool stopped
// taking tasks and the stops registered before it ran, before any static object is destroyed; at once,
// on the calling thread, when the exit has started already.
// REQUIRES: `stop` returns by its deadline or soon after, and does not throw.
PLATFORM_DISPATCH_EXPORT void atProcessExit(ExitStop stop);

}  // namespace platform::dispatch
