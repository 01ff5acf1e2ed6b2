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
    Sleeper* woken = nullptr;
    bool addThread = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (stopped()) return;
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
    if (stopped()) asleepChanged_.notify_all();
    self.wake.wait(lock, [&self] { return self.woken; });
}

void WorkerPool::workerLoop() {
    Sleeper self;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (tasks_.empty() || stopped()) sleep(lock, self);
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
    if (stopped()) return;
    stopped_.store(true, std::memory_order_release);
    asleepChanged_.wait_for(lock, kExitGrace, [this] { return sleepers_.size() == threads_; });
}

}  // namespace platform::dispatch::internal
