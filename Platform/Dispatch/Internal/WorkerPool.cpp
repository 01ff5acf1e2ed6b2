#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace platform::dispatch::internal {

// Stops the pool when destroyed. exit() destroys the thread-local objects of the thread that calls it
// before any static object and before any exit handler, so one held by the main thread stops the pool
// at the very start of the process's exit. A process whose main thread never submits a task stops the
// pool from an exit handler registered when the pool was made, which runs before the handlers of
// libraries first used after that.
class WorkerPool::StopAtExit {
public:
    ~StopAtExit() { WorkerPool::shared().stop(); }

    static void holdOnMainThread() {
        thread_local const bool isMainThread = gettid() == getpid();
        if (!isMainThread) return;
        thread_local StopAtExit stopAtExit;
    }
};

WorkerPool& WorkerPool::shared() {
    // Blocks may wait on each other (semaphores, groups, sync calls), so the bound is well above the
    // number of cores; threads are only made when no idle one is left.
    static WorkerPool* pool = [] {
        auto* made = new WorkerPool(std::max<std::size_t>(64, 4 * std::thread::hardware_concurrency()));
        std::atexit([] { WorkerPool::shared().stop(); });
        return made;
    }();
    return *pool;
}

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

void WorkerPool::submit(std::function<void()> task) {
    StopAtExit::holdOnMainThread();
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (stopped_) return;
    if (tasks_.size() > idle_ && threads_ < maxThreads_) {
        ++threads_;
        std::thread([this] { workerLoop(); }).detach();
    } else {
        wake_.notify_one();
    }
}

void WorkerPool::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        if (stopped_) idleChanged_.notify_all();
        wake_.wait(lock, [this] { return !stopped_ && !tasks_.empty(); });
        --idle_;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

void WorkerPool::stop() {
    std::unique_lock lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    idleChanged_.wait_for(lock, kExitGrace, [this] { return idle_ == threads_; });
}

}  // namespace platform::dispatch::internal
