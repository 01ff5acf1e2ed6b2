#include "Platform/Dispatch/Internal/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace platform::dispatch::internal {

namespace {

// A couple of times what a sleep and a wake-up cost the kernel (about 50 us in a VM): long enough to
// bridge the gaps of a stream of hops, short enough that a spin that finds no task wastes little.
constexpr auto spinTime = std::chrono::microseconds(100);
// Enough for the threads of a pipeline of hops (one hands work to the next), few enough to leave
// cores for the threads that do the work.
constexpr std::size_t maxSpinners = 2;

}  // namespace

// Stops the pool when destroyed. exit() destroys the thread-local objects of the thread that calls it
// before any static object and before any exit handler, so one held by the main thread stops the pool
// at the very start of the process's exit. A process whose main thread never submits a task (nor
// registers an exit stop) stops the pool from an exit handler registered when the pool was made, which
// runs before the handlers of libraries first used after that.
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

void WorkerPool::watchForExit() {
    shared();
    StopAtExit::holdOnMainThread();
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
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    {
        std::lock_guard lock(mutex_);
        if (stopped()) return;
        stopped_.store(true, std::memory_order_release);
    }
    // The other layers stop taking work too before anyone waits, so that all wait out one grace.
    runProcessExitStops(deadline);
    std::unique_lock lock(mutex_);
    asleepChanged_.wait_until(lock, deadline, [this] { return sleepers_.size() == threads_; });
}

}  // namespace platform::dispatch::internal
