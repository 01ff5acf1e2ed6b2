// A thread that runs the jobs handed to it one at a time, in the order they were handed over, each with a
// ticket to wait for: a caller that must not wait for slow work (the disk) hands it over and goes on, and
// one that must, waits for its ticket.
//
// Unlike a queue's waiting blocks, which the process's exit keeps unrun, every job handed over runs: the
// destructor runs the jobs left first, and the process's exit waits for every writer thread in each round
// of its drains and once more as its last step (ProcessExit.h), whichever thread ends the process, also a
// writer whose owner is never destroyed and a job handed over while the static objects are destroyed. A
// kill or a crash loses the jobs not yet run, and so does an exit() called by a job of the writer (its
// thread never returns to the rest). post never waits for the writer, so a caller may hand a job over under
// a lock the job takes; one that must answer only once the job ran waits for its ticket, outside that lock.
//
// Thread safety: every function may be called from any thread but the writer's own (a job that waited on
// its writer would wait for itself). A job must end on its own (as an exit drain does): it never waits for
// the main thread or a queue.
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

    // Runs `job` after every job handed over before it, and returns at once a ticket for waitFor. An
    // exception that leaves the job is dropped. Throws std::system_error when no thread can be started
    // (nothing is handed over).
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
