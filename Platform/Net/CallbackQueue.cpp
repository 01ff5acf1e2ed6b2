#include "Platform/Net/CallbackQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::net {

// Shared by the queue object and its thread, so the thread can outlive the object.
struct CallbackQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !work.empty(); });
            if (work.empty()) return;
            auto next = std::move(work.front());
            work.pop_front();
            lock.unlock();
            next();
            next = nullptr;  // whatever the work captured is released on this thread, outside the lock
            lock.lock();
        }
    }
};

CallbackQueue::CallbackQueue() : state_(std::make_shared<State>()) {
    thread_ = std::thread([state = state_] { state->run(); });
}

CallbackQueue::~CallbackQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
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
