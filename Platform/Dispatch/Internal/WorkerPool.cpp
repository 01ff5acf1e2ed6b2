#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <algorithm>
#include <thread>

namespace platform::dispatch::internal {

WorkerPool& WorkerPool::shared() {
    // Blocks may wait on each other (semaphores, groups, sync calls), so the bound is well above the
    // number of cores; threads are only made when no idle one is left.
    static WorkerPool* pool = new WorkerPool(std::max<std::size_t>(64, 4 * std::thread::hardware_concurrency()));
    return *pool;
}

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

void WorkerPool::submit(std::function<void()> task) {
    bool addThread = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > idle_ && threads_ < maxThreads_) {
            ++threads_;
            addThread = true;
        }
    }
    // Waking and starting happen after the lock is let go: a thread woken while the lock is still held
    // would at once block on it again.
    if (addThread) {
        std::thread([this] { workerLoop(); }).detach();
    } else {
        wake_.notify_one();
    }
}

void WorkerPool::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        --idle_;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

}  // namespace platform::dispatch::internal
