// The process-wide pool of worker threads on which queue blocks and operations run.
//
// Threads are created on demand, up to a fixed bound, and then reused; a task waits when every thread
// is busy and the bound is reached. A task wakes the thread that went to sleep last: its caches (and
// those of the script engine it ran) are the warmest, and a steady stream of hops keeps to a few
// threads. A thread that runs out of tasks first spins a short while (a few threads at a time, yielding
// its core to any other runnable thread) before it sleeps: a task submitted meanwhile is handed to it
// without a wake-up, which costs far more than the spin in a steady stream of short hops. A task that
// finds no spinner wakes or starts a thread only when fewer threads are on their way to the waiting
// tasks than there are such tasks: each of those takes one, and a busy thread that is done takes the
// next itself. The pool lives for the whole process (it is never destroyed).
//
// The process's exit sequence (ProcessExit.h) stops the pool: no task starts from then on, and the sequence
// waits for the tasks that are running, up to kExitGrace. Tasks still waiting are kept, never run nor
// destroyed, so no code of ours runs while the process is tearing down. A worker thread holds an ExitWatch:
// a task that calls exit() starts the sequence, which does not wait for that task.
//
// Thread safety: every function may be called from any thread. Internal to Platform/Dispatch.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::dispatch::internal {

class PLATFORM_DISPATCH_EXPORT WorkerPool {
public:
    static WorkerPool& shared();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a worker thread, in submission order with respect to other waiting tasks.
    // A task that throws terminates the process. Once the pool has stopped, `task` is kept unrun.
    void submit(std::function<void()> task);
    // Whether the process is exiting: a worker that runs blocks back to back stops taking more.
    bool stopped() const { return stopped_.load(std::memory_order_acquire); }
    // Whether a submitted task waits because every thread is busy and none may be added (a hint: it
    // may change at once). A thread that runs blocks back to back then gives way to such tasks.
    bool hasUnassignedTasks() const { return unassignedTasks_.load(std::memory_order_relaxed) != 0; }

    // Whether the calling thread is one of the pool's.
    static bool isWorkerThread();
    // Takes no task from now on (the process exits): waiting and later tasks are kept unrun.
    void stop();
    // Returns once every task running has finished, true, or at `deadline`, false when some still run;
    // with `exitingOnAWorker`, the task of the worker that ends the process (it waits for the sequence)
    // is not waited for.
    // REQUIRES: stop() was called.
    bool waitForRunningTasks(std::chrono::steady_clock::time_point deadline, bool exitingOnAWorker);

private:
    explicit WorkerPool(std::size_t maxThreads);
    void workerLoop();

    // How a worker thread sleeps or spins; the waker takes it off its stack and sets `woken`, or
    // `handed` (which the spinner polls without the lock). One per thread, living as long as the thread.
    struct Sleeper {
        std::condition_variable wake;
        bool woken = false;
        std::atomic<bool> handed{false};
    };
    // Sleeps until a submitter picks `self`. REQUIRES: `lock` holds mutex_.
    void sleep(std::unique_lock<std::mutex>& lock, Sleeper& self);
    // Waits a short while, without the lock, for a submitter to hand `self` a task; true when one was
    // handed. REQUIRES: `lock` holds mutex_; holds it again on return.
    bool spin(std::unique_lock<std::mutex>& lock, Sleeper& self);
    // Publishes how many waiting tasks no thread is on its way to. REQUIRES: mutex_ held.
    void noteBacklog();

    std::mutex mutex_;
    std::condition_variable asleepChanged_;  // a thread went to sleep after the pool stopped
    std::deque<std::function<void()>> tasks_;
    // Sleeping threads, the one that went to sleep last at the back.
    std::vector<Sleeper*> sleepers_;
    // Spinning threads still waiting for a task, the one that started spinning last at the back.
    std::vector<Sleeper*> spinners_;
    std::size_t threads_ = 0;
    std::atomic<bool> stopped_{false};  // written under mutex_
    // Waiting tasks for which no thread was handed, woken or started; written under mutex_.
    std::atomic<std::size_t> unassignedTasks_{0};
    // Threads handed, woken or started for a task that have not yet looked at tasks_.
    std::size_t arriving_ = 0;
    const std::size_t maxThreads_;
};

}  // namespace platform::dispatch::internal
