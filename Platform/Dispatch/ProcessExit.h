// The process's exit sequence: what runs, what is waited for and what is dropped when the process ends,
// whichever thread ends it.
//
// exit() (a return from main included) first destroys the thread-local objects of the thread that calls
// it, then runs the exit handlers, which destroy the static objects, and last the libraries' own clean-ups
// (the TLS library's among them). Code of ours still running on another thread then would use what is
// being torn down. So the sequence runs once, at the start of the exit, on the exiting thread:
//
// 1. The drains, one after the other: each returns once the work handed to it has been done, however long
//    that takes (a writer thread writes every job it was handed: what a caller was told is saved reaches
//    the disk).
// 2. The stops, under one grace of kExitGrace: the worker pool takes no task from then on (see
//    Internal/WorkerPool.h) and each registered stop runs (the network layer's callback queues run nothing
//    more); each lets the work its threads are running finish, waiting for it until the grace ends.
// 3. The drains once more, for what that work handed over while it finished.
//
// Work that waits when its layer stops (a block not yet started, a completion not yet called) is kept,
// neither run nor destroyed, so none of it runs while the process tears down. Work still running when the
// grace runs out is not waited for: the sequence logs it (a line on stderr naming the layers) and the exit
// goes on, destroying the statics and ending the libraries while that work may still run and find them
// gone; it ends with the process, cut short wherever it is, as at a kill.
//
// Where it starts: on the main thread (the process's initial thread, once it handed work to this layer,
// registered a drain or a stop, or named itself with MainQueue::setMainThread) and on the threads of ours
// that run handed work (the worker pool's, writer threads, callback queues, the timer), from a
// thread-local object whose destruction is the first thing exit() does there. On any other thread, from
// an exit handler registered again each time a thread of ours starts: it runs before the static objects
// made up to then are destroyed (not before those made later, which is why what drains and stops use is
// never destroyed), and what the sequence itself uses is never destroyed either.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <chrono>
#include <functional>
#include <string>

namespace platform::dispatch {

// How long the exit waits at most for the work that is running when the stops begin: work blocked on work
// that will never run (for example a sync onto the main queue) must not hang it.
inline constexpr std::chrono::seconds kExitGrace{2};

// Returns once the work handed to its layer before the call has been done.
using ExitDrain = std::function<void()>;
// Stops its layer taking work, then waits until `deadline` at most for the work its threads are running.
// Returns whether that work finished in time.
using ExitStop = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

// Runs `drain` at the start of the process's exit, on the exiting thread, and again after the stops; at
// once, on the calling thread, when the exit has started already.
// REQUIRES: `drain` ends on its own (it never waits for the main thread, a queue or a stopped layer), and
// does not throw.
PLATFORM_DISPATCH_EXPORT void drainAtProcessExit(ExitDrain drain);

// Runs `stop` once when the process exits: on the exiting thread, after the drains and after the worker
// pool stopped taking tasks, in the order of registration; at once, on the calling thread, when the exit
// has started already. `layer` names it in the log line of a grace that ran out ("callback queues").
// REQUIRES: `stop` returns by its deadline or soon after, and does not throw.
PLATFORM_DISPATCH_EXPORT void stopAtProcessExit(std::string layer, ExitStop stop);

// Held by the body of a thread of ours, on its stack, for as long as it runs handed work: an exit() called
// on the thread meanwhile starts with the sequence. (exit() leaves the stack as it is, so the watch is
// still held then; a body that returns lets go of it, and its thread ends without starting anything.)
class PLATFORM_DISPATCH_EXPORT ExitWatch {
public:
    ExitWatch();
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;
};

}  // namespace platform::dispatch
