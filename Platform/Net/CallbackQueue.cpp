#include "Platform/Net/CallbackQueue.h"

#include "Platform/Dispatch/ProcessExit.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace platform::net {

// Shared by the queue object and its thread, so the thread can outlive the object.
struct CallbackQueue::State : std::enable_shared_from_this<State> {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;  // an item finished after the process began to exit
    std::deque<std::function<void()>> work;
    bool stopping = false;  // the queue was destroyed: what was posted runs, then the thread ends
    bool exiting = false;   // the process exits: nothing more runs
    bool running = false;   // an item runs now
    std::thread::id thread;

    // The queues alive, so that the process's exit can stop them. Never destroyed, nor, once the exit
    // has started, the queues alive then: what they were posted is never run nor destroyed.
    struct Live {
        std::mutex mutex;
        std::set<State*> queues;                   // guarded by mutex
        std::vector<std::shared_ptr<State>> kept;  // guarded by mutex
        bool exiting = false;                      // guarded by mutex
    };

    static Live& live() {
        static auto* shared = new Live();
        return *shared;
    }

    State() {
        static std::once_flag registered;
        std::call_once(registered, [] { dispatch::stopAtProcessExit("callback queues", stopEveryQueue); });
    }

    ~State() {
        auto& all = live();
        std::lock_guard lock(all.mutex);
        all.queues.erase(this);
    }

    void run() {
        const dispatch::ExitWatch watch;
        std::unique_lock lock(mutex);
        thread = std::this_thread::get_id();
        for (;;) {
            wake.wait(lock, [&] { return exiting || stopping || !work.empty(); });
            // Once the process exits the thread runs nothing more, and ends only when its queue is
            // destroyed (a queue that outlives the exit keeps it waiting, as the worker pool does its own).
            if (exiting) {
                wake.wait(lock, [&] { return stopping; });
                return;
            }
            if (work.empty()) return;
            auto next = std::move(work.front());
            work.pop_front();
            running = true;
            lock.unlock();
            next();
            next = nullptr;  // whatever the work captured is released on this thread, outside the lock
            lock.lock();
            running = false;
            if (exiting) idle.notify_all();
        }
    }

    // Runs nothing more from now on.
    void stopRunning() {
        std::lock_guard lock(mutex);
        exiting = true;
        wake.notify_all();
    }

    // Waits until `deadline` for the item that runs, unless it is the one that ends the process; whether
    // it is done.
    bool waitWhileRunning(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        if (thread == dispatch::exitingThread()) return true;
        return idle.wait_until(lock, deadline, [&] { return !running; });
    }

    static bool stopEveryQueue(std::chrono::steady_clock::time_point deadline) {
        auto& all = live();
        std::vector<std::shared_ptr<State>> queues;
        {
            std::lock_guard lock(all.mutex);
            all.exiting = true;
            // A queue whose last owner is destroying it now (waiting for the lock) ends on its own.
            for (auto* queue : all.queues) {
                if (auto held = queue->weak_from_this().lock()) queues.push_back(std::move(held));
            }
            all.kept = queues;
        }
        for (const auto& queue : queues) queue->stopRunning();
        bool done = true;
        for (const auto& queue : queues) done = queue->waitWhileRunning(deadline) && done;
        return done;
    }
};

CallbackQueue::CallbackQueue() : state_(std::make_shared<State>()) {
    {
        auto& all = State::live();
        std::lock_guard lock(all.mutex);
        all.queues.insert(state_.get());
        if (all.exiting) {
            // Made while the process exits: it runs nothing, so it has no thread.
            state_->exiting = true;
            all.kept.push_back(state_);
            return;
        }
    }
    thread_ = std::thread([state = state_] { state->run(); });
}

CallbackQueue::~CallbackQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    if (!thread_.joinable()) return;  // made while the process exits
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void CallbackQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(work));
    }
    state_->wake.notify_one();
}

}  // namespace platform::net
