// The process's exit sequence: what runs, what is waited for and what is dropped when the process ends,
// whichever road ends it. This is the one place that states it.
//
// The sequence runs once, on a thread of its own, while the thread that ends the process waits for it:
//
// 1. A round of the drains (runDrains): each drain, one after the other in the order of registration,
//    returns once the work handed to it has been done, however long that takes; then every writer thread
//    runs every job it was handed (what a caller was told is saved reaches the disk).
// 2. The stops, under one grace of kExitGrace: the worker pool takes no task from then on (see
//    Internal/WorkerPool.h) and each registered stop runs, in the order of registration (the network
//    layer's callback queues run nothing more, then its transfer loops end their transfers and threads);
//    each lets the work its threads are running finish, waiting for it until the grace ends, but never for
//    the thread that ends the process (exitingThread()), which waits for the sequence.
// 3. A round of the drains once more, for what that work handed over while it finished.
//
// Then the exit goes on: the static objects are destroyed. From the moment the sequence begins, a job
// handed to a writer thread is run before its caller goes on (WriterThread::post waits for it), so what a
// stop, a drain, a static object's destructor or a thread still running hands over is written before it
// is answered; nothing handed over after the last round is left for a wait that no longer comes. So every
// job handed to a writer before the process ends runs, except those of a writer whose own job ended the
// process (that thread never returns to them).
//
// Work that waits when its layer stops (a block not yet started, a completion not yet called) is kept,
// neither run nor destroyed, so none of it runs while the process tears down. Work still running when the
// grace runs out is not waited for: the sequence logs it (a line on stderr naming the layers) and the exit
// goes on, destroying the statics while that work may still run and find them gone; it ends with the
// process, cut short wherever it is, as at a kill.
//
// Where it starts:
// - A program's entry runs it itself before it returns: main holds a ProgramRun
//   (Platform/Program/ProgramRun.h), whose destruction runs it while every static object and every
//   thread-local object is whole. The exit() that follows finds it done.
// - An exit() elsewhere falls back to the same sequence. exit() first destroys the thread-local objects of
//   the thread that calls it, then runs the exit handlers, which destroy the static objects. On the main
//   thread (once it handed work to this layer, registered a drain or a stop, or named itself with
//   MainQueue::setMainThread) and on the threads of ours that run handed work (the worker pool's, writer
//   threads, the network layer's callback queues and transfer loops, the timer), the destruction of a
//   thread-local watch starts it. Some thread-local objects of that thread are gone by then, which is why
//   the sequence runs on a thread of its own: the thread-local objects the drains and stops use are that
//   thread's, made when first used and whole until the sequence ends. On any other thread an exit handler
//   starts it, registered again each time a thread of ours starts and each time a drain or a stop is
//   registered: it runs before the static objects made until then are destroyed, not before those made
//   later. That is why what the sequence, the drains and the stops use is never destroyed; a drain whose
//   registration a static object made later holds is removed before it could run.
// An exit() called on another thread while the sequence runs does not wait for it.
//
// Against the libraries' own clean-up: the crypto library (which the TLS library, the caches' and the
// stores' sealing use) is started as this library loads, before code of ours can start it, without its
// exit handler: it never tears itself down, so it ends with the process, after the sequence and after
// whatever still runs then. A library loaded before this one that starts it as it loads (the test
// server's HTTP library does) registers that handler before any handler of ours: it then runs last, after
// the sequence and the static objects made since. The transfer loops stop inside the sequence, so no
// transfer thread of ours is inside the TLS library when it ends.
//
// The rounds run one at a time. A host entering the background runs one round too, as a phone may end a
// backgrounded app without any exit.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace platform::dispatch {

// How long the exit waits at most for the work that is running when the stops begin: work blocked on work
// that will never run (for example a sync onto the main queue) must not hang it.
inline constexpr std::chrono::seconds kExitGrace{2};

// Returns once the work handed to its layer before the call has been done.
using ExitDrain = std::function<void()>;
// Stops its layer taking work, then waits until `deadline` at most for the work its threads are running
// (not for work on exitingThread()). Returns whether that work finished in time.
using ExitStop = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

// Keeps a drain in the rounds while it lives; made by drainAtProcessExit. Move-only.
class PLATFORM_DISPATCH_EXPORT ExitDrainRegistration {
public:
    // Holds no drain.
    ExitDrainRegistration() = default;
    // Removes the drain: once this returns, the drain is not running (a run of it in progress on another
    // thread is waited for) and never runs again.
    // REQUIRES: not destroyed by a drain other than its own, nor by work a round waits for.
    ~ExitDrainRegistration();
    ExitDrainRegistration(ExitDrainRegistration&& other) noexcept;
    ExitDrainRegistration& operator=(ExitDrainRegistration&& other) noexcept;
    ExitDrainRegistration(const ExitDrainRegistration&) = delete;
    ExitDrainRegistration& operator=(const ExitDrainRegistration&) = delete;

private:
    friend ExitDrainRegistration drainAtProcessExit(ExitDrain drain);
    explicit ExitDrainRegistration(std::uint64_t token) : token_(token) {}

    std::uint64_t token_ = 0;
};

// Adds `drain` to every round of the drains (the exit's two, and those of a host entering the
// background) for as long as the answer lives. When the exit has begun already, runs `drain` at once, on
// the calling thread, and answers a registration that holds nothing.
// REQUIRES: `drain` ends on its own (it never waits for the main thread, a queue or a stopped layer), does
// not throw, and may run on any thread, the exit's own included.
[[nodiscard]] PLATFORM_DISPATCH_EXPORT ExitDrainRegistration drainAtProcessExit(ExitDrain drain);

// Runs one round of the drains: every drain registered, one after the other in the order of registration
// (drains registered meanwhile included), then waits until every writer thread has run what it was handed
// (WriterThread::waitForEveryWriter). Returns when that is done. A round begun meanwhile on another thread
// waits for this one.
// REQUIRES: not called from a drain, a stop, or a writer's job.
PLATFORM_DISPATCH_EXPORT void runDrains();

// Runs `stop` once when the process exits: after the first round, after the worker pool stopped taking
// tasks, in the order of registration; at once, on the calling thread, when the exit has begun already.
// `layer` names it in the log line of a grace that ran out ("callback queues").
// REQUIRES: `stop` returns by its deadline or soon after, does not throw, and may run on any thread.
PLATFORM_DISPATCH_EXPORT void stopAtProcessExit(std::string layer, ExitStop stop);

// Runs the exit sequence now, with the calling thread as the one that ends the process, and returns once it
// has ended; when it has begun already, returns at once. A program's entry calls it (through ProgramRun)
// as it returns.
PLATFORM_DISPATCH_EXPORT void runExitSequence();

// The thread that ends the process, once the exit sequence has begun; the default id before.
PLATFORM_DISPATCH_EXPORT std::thread::id exitingThread();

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
