/*
 * Counts unfinished tasks under one mutex and, when the count returns to zero, wakes the waiters
 * and hands the stored notify blocks to their queues. The state is shared rather than owned by the
 * group object alone. Each enter() has to come before the leave() that matches it, or the count
 * can reach zero while work is still outstanding.
 */
#include "Platform/Dispatch/DispatchGroup.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform::dispatch {

struct DispatchGroup::State {
    void leave() {
        std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> due;
        {
            std::lock_guard lock(mutex);
            if (count == 0) throw std::logic_error("DispatchGroup::leave without a matching enter");
            if (--count > 0) return;
            // Swapping empties the stored list, so a notify block runs for one emptying only and a
            // reused group starts without old ones.
            due.swap(notifications);
            emptied.notify_all();
        }
        // The mutex is released by now, so whatever a queue does while enqueuing, such as calling
        // a wake-up handler, can use this group without deadlocking.
        for (auto& [queue, block] : due) queue->async(std::move(block));
    }

    std::mutex mutex;
    std::condition_variable emptied;
    std::size_t count = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() { state_->leave(); }

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block) {
    // Entering before the block is enqueued makes a wait() or notify() that follows async() count
    // it, even if it has not started.
    enter();
    // The block keeps the group's state alive, so the group object may go away before it runs.
    queue->async([state = state_, block = std::move(block)] {
        block();
        state->leave();
    });
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

void DispatchGroup::wait() {
    std::unique_lock lock(state_->mutex);
    state_->emptied.wait(lock, [this] { return state_->count == 0; });
}

DispatchWaitResult DispatchGroup::wait(Duration timeout) {
    std::unique_lock lock(state_->mutex);
    bool empty = state_->emptied.wait_for(lock, timeout, [this] { return state_->count == 0; });
    return empty ? DispatchWaitResult::success : DispatchWaitResult::timedOut;
}

}  // namespace platform::dispatch
