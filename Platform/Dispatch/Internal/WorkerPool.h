// The process-wide pool of worker threads on which queue blocks and operations run.
//
// Threads are created on demand, up to a fixed bound, and then reused; a task waits when every thread
// is busy and the bound is reached. The pool lives for the whole process (it is never destroyed, so
// its threads may still be parked when the process exits).
//
// Thread safety: submit() may be called from any thread. Internal to Platform/Dispatch.
#pragma once

#include "Platform/Dispatch/Export.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::dispatch::internal {

class PLATFORM_DISPATCH_EXPORT WorkerPool {
public:
    static WorkerPool& shared();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a worker thread, in submission order with respect to other waiting tasks.
    // A task that throws terminates the process.
    void submit(std::function<void()> task);

private:
    explicit WorkerPool(std::size_t maxThreads);
    void workerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    const std::size_t maxThreads_;
};

}  // namespace platform::dispatch::internal
