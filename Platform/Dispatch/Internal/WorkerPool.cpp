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
    Sleeper* woken = nullptr;
    bool addThread = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (!sleepers_.empty()) {
            woken = sleepers_.back();
            sleepers_.pop_back();
            woken->woken = true;
        } else if (threads_ < maxThreads_) {
            ++threads_;
            addThread = true;
        }
    }
    // Waking and starting happen after the lock is let go: a thread woken while the lock is still held
    // would at once block on it again. The sleeper lives as long as its thread, which never ends, so a
    // late notify finds it (and is at worst a spurious wake-up).
    if (woken) {
        woken->wake.notify_one();
    } else if (addThread) {
        std::thread([this] { workerLoop(); }).detach();
    }
}

void WorkerPool::sleep(std::unique_lock<std::mutex>& lock, Sleeper& self) {
    self.woken = false;
    sleepers_.push_back(&self);
    self.wake.wait(lock, [&self] { return self.woken; });
}

void WorkerPool::workerLoop() {
    Sleeper self;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (tasks_.empty()) sleep(lock, self);
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

}  // namespace platform::dispatch::internal
