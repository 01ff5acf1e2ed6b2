#include "Platform/Dispatch/Internal/WorkerPool.h"

#include "Platform/Dispatch/Internal/ExitSequence.h"
#include "Platform/Dispatch/ProcessExit.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::dispatch::internal {

namespace {

// A couple of times what a sleep and a wake-up cost the kernel (about 50 us in a VM): long enough to
// bridge the gaps of a stream of hops, short enough that a spin that finds no task wastes little.
constexpr auto spinTime = std::chrono::microseconds(100);
// Enough for the threads of a pipeline of hops (one hands work to the next), few enough to leave
// cores for the threads that do the work.
constexpr std::size_t maxSpinners = 2;

// Whether the calling thread is one of the pool's.
thread_local bool onAWorker = false;

}  // namespace

WorkerPool& WorkerPool::shared() {
    // Blocks may wait on each other (semaphores, groups, sync calls), so the bound is well above the
    // number of cores; threads are only made when no idle one is left.
    static auto* pool = new WorkerPool(std::max<std::size_t>(64, 4 * std::thread::hardware_concurrency()));
    return *pool;
}

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads) {}

void WorkerPool::submit(std::function<void()> task) {
    watchMainThreadForExit();
    Sleeper* woken = nullptr;
    bool addThread = false;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (stopped()) return;
        // A spinner takes the task at once, even when a thread is already on its way. Else a thread is
        // woken or started only when those on their way are fewer than the waiting tasks: a thread that
        // finishes its task takes the next one itself, and a wake-up that finds nothing costs a core.
        if (!spinners_.empty()) {
            spinners_.back()->handed.store(true, std::memory_order_release);
            spinners_.pop_back();
            ++arriving_;
        } else if (arriving_ < tasks_.size()) {
            if (!sleepers_.empty()) {
                woken = sleepers_.back();
                sleepers_.pop_back();
                woken->woken = true;
                ++arriving_;
            } else if (threads_ < maxThreads_) {
                ++threads_;
                ++arriving_;
                addThread = true;
            }
        }
        noteBacklog();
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

void WorkerPool::noteBacklog() {
    unassignedTasks_.store(tasks_.size() > arriving_ ? tasks_.size() - arriving_ : 0, std::memory_order_relaxed);
}

void WorkerPool::sleep(std::unique_lock<std::mutex>& lock, Sleeper& self) {
    self.woken = false;
    sleepers_.push_back(&self);
    if (stopped()) asleepChanged_.notify_all();
    self.wake.wait(lock, [&self] { return self.woken; });
}

bool WorkerPool::spin(std::unique_lock<std::mutex>& lock, Sleeper& self) {
    self.handed.store(false, std::memory_order_relaxed);
    spinners_.push_back(&self);
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + spinTime;
    // Yielding, not pausing: a thread woken or made runnable on this core runs first, so the spin never
    // holds up work (which matters most where threads share few cores at one real-time priority).
    while (!self.handed.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    lock.lock();
    // Under the lock a submitter either handed a task already or finds the spinner gone.
    auto waiting = std::find(spinners_.begin(), spinners_.end(), &self);
    if (waiting == spinners_.end()) return true;
    spinners_.erase(waiting);
    return false;
}

void WorkerPool::workerLoop() {
    const ExitWatch watch;
    onAWorker = true;
    Sleeper self;
    std::unique_lock lock(mutex_);
    --arriving_;  // started for a task
    for (;;) {
        while (tasks_.empty() || stopped()) {
            if (stopped() || spinners_.size() >= maxSpinners || !spin(lock, self)) sleep(lock, self);
            --arriving_;  // handed or woken for a task
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        noteBacklog();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

void WorkerPool::stop() {
    std::lock_guard lock(mutex_);
    stopped_.store(true, std::memory_order_release);
}

bool WorkerPool::isWorkerThread() { return onAWorker; }

bool WorkerPool::waitForRunningTasks(std::chrono::steady_clock::time_point deadline, bool exitingOnAWorker) {
    std::unique_lock lock(mutex_);
    // A task that called exit() is never going to sleep.
    const std::size_t exiting = exitingOnAWorker ? 1 : 0;
    return asleepChanged_.wait_until(lock, deadline, [&] { return sleepers_.size() + exiting == threads_; });
}

}  // namespace platform::dispatch::internal
