/*
 * Chains jobs on a serial queue: enqueue starts the chain when it is idle, startNext runs the
 * front job, and that job's `done` schedules startNext again until nothing waits. The closures
 * hold the shared State rather than the line, which is why the chain outlives its owner.
 */
#include "Corvessa/Module/AsyncSerialLine.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"

#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;

struct AsyncSerialLine::State {
    std::shared_ptr<DispatchQueue> queue;
    std::mutex mutex;
    std::deque<Job> waiting;
    bool running = false;
};

AsyncSerialLine::AsyncSerialLine(std::string queueLabel) : state_(std::make_shared<State>()) {
    state_->queue = DispatchQueue::makeSerial(std::move(queueLabel));
}

const std::shared_ptr<DispatchQueue>& AsyncSerialLine::queue() const { return state_->queue; }

void AsyncSerialLine::enqueue(Job job) {
    bool start = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(std::move(job));
        // Only the caller that finds the line idle schedules startNext; a second job enqueued
        // meanwhile just waits its turn.
        start = !state_->running;
        state_->running = true;
    }
    if (start) {
        auto state = state_;
        state->queue->async([state] { startNext(state); });
    }
}

void AsyncSerialLine::startNext(const std::shared_ptr<State>& state) {
    Job job;
    {
        std::lock_guard lock(state->mutex);
        if (state->waiting.empty()) {
            // Reset under the lock that saw the empty list, so no job can slip in between and be
            // left without a starter.
            state->running = false;
            return;
        }
        job = std::move(state->waiting.front());
        state->waiting.pop_front();
    }
    // Called without the lock, so a job may itself enqueue. `done` goes through the queue instead
    // of calling startNext directly, so jobs that finish at once do not nest on the stack.
    job(platform::dispatch::OnceCallback<void()>([state] {
            state->queue->async([state] { startNext(state); });
        }).share());
}

}  // namespace corvessa
