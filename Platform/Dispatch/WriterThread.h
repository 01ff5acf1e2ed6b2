// A thread that runs the jobs handed to it one at a time, in the order they were handed over, each with a
// ticket to wait for: a caller that must not wait for slow work (the disk) hands it over and goes on, and
// one that must, waits for its ticket.
//
// Unlike a queue's waiting blocks, which the process's exit keeps unrun, every job handed over runs: the
// destructor runs the jobs left first; each round of the process's drains waits for every writer thread
// (ProcessExit.h), so what was handed over before the exit began runs before the exit goes past its
// rounds, whichever thread ends the process, also on a writer whose owner is never destroyed; and once the
// exit has begun, post returns only once its job ran (a static object's destructor that hands a save over
// finds it written). A kill or a crash loses the jobs not yet run, and so does an exit() called by a job of
// the writer: its thread never returns to them, and a post to it then does not wait. A job that a job
// hands to its own writer once the exit has begun is not waited for either (the writer cannot wait for
// itself): it runs if the process lasts until then.
//
// Thread safety: every function may be called from any thread; waitFor and waitUntilIdle not from the
// writer's own (a job that waited on its writer would wait for itself). Since post may wait for its job,
// it is not called under a lock the job takes. A job must end on its own (as an exit drain does): it never
// waits for the main thread or a queue.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT WriterThread {
public:
    using Job = std::function<void()>;

    WriterThread();
    // Runs the jobs left, then ends the thread.
    ~WriterThread();
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Runs `job` after every job handed over before it, and returns a ticket for waitFor: at once, or, once
    // the process's exit has begun, after the job ran (see above). An exception that leaves the job is
    // dropped. Throws std::system_error when no thread can be started (nothing is handed over).
    // REQUIRES: the caller holds no lock that the job, or a job before it, takes.
    std::uint64_t post(Job job);
    // Returns once the job of `ticket` (and so every job before it) has run.
    void waitFor(std::uint64_t ticket);
    // Returns once every job handed over before the call has run.
    void waitUntilIdle();

    // Returns once every job handed to any writer thread before the call has run; on a writer's own thread,
    // every other writer's; during the exit, not the jobs of the writer whose job ended the process.
    static void waitForEveryWriter();

private:
    // Shared with the thread and with those who wait for it, so that a wait may outlast the object.
    struct State;

    const std::shared_ptr<State> state_;
    std::thread thread_;  // started by the first post, under the state's mutex
};

}  // namespace platform::dispatch
