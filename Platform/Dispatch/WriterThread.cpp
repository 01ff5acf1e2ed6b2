#include "Platform/Dispatch/WriterThread.h"

#include "Platform/Dispatch/Internal/ExitSequence.h"
#include "Platform/Dispatch/ProcessExit.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <set>
#include <vector>

namespace platform::dispatch {

struct WriterThread::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;          // guarded by mutex
    std::uint64_t handedOver = 0;  // guarded by mutex: jobs handed over so far
    std::uint64_t done = 0;        // guarded by mutex: jobs run so far
    bool stopping = false;         // guarded by mutex
    std::thread::id thread;        // guarded by mutex: the writer's thread, once started

    void loop();
    void waitFor(std::uint64_t ticket) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done >= ticket; });
    }
    // Waits until every job handed over before the call has run, unless the writer's thread is one of
    // `unless` (it is waiting itself, or it ended the process).
    void waitUntilIdle(std::initializer_list<std::thread::id> unless = {}) {
        std::unique_lock lock(mutex);
        if (std::find(unless.begin(), unless.end(), thread) != unless.end()) return;
        const auto ticket = handedOver;
        changed.wait(lock, [&] { return done >= ticket; });
    }

    // Every writer alive, so that the exit and waitForEveryWriter reach them. Never destroyed: a writer may
    // end during the statics' destruction.
    struct Writers {
        std::mutex mutex;
        std::set<std::shared_ptr<State>> alive;  // guarded by mutex
    };
    static Writers& writers() {
        static auto* all = new Writers();
        return *all;
    }
};

void WriterThread::State::loop() {
    const ExitWatch watch;
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;
        auto job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job reports its own failures; nothing may end the writer.
        }
        job = nullptr;
        lock.lock();
        ++done;
        changed.notify_all();
    }
}

WriterThread::WriterThread() : state_(std::make_shared<State>()) {
    std::lock_guard lock(State::writers().mutex);
    State::writers().alive.insert(state_);
}

WriterThread::~WriterThread() {
    {
        std::lock_guard lock(State::writers().mutex);
        State::writers().alive.erase(state_);
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t WriterThread::post(Job job) {
    internal::watchMainThreadForExit();
    std::unique_lock lock(state_->mutex);
    if (!thread_.joinable()) {
        thread_ = std::thread([state = state_] { state->loop(); });
        state_->thread = thread_.get_id();
    }
    state_->jobs.push_back(std::move(job));
    state_->changed.notify_all();
    const auto ticket = ++state_->handedOver;
    // Read under the writer's lock, after the job joined its queue: a round that took its ticket before
    // that waited for it, else the exit had begun (it begins before its first round) and the job is waited
    // for here, as nothing after the exit's last round would.
    const auto exiting = exitingThread();
    const bool waits = exiting != std::thread::id() && state_->thread != exiting &&
                       state_->thread != std::this_thread::get_id();
    if (waits) state_->changed.wait(lock, [&] { return state_->done >= ticket; });
    return ticket;
}

void WriterThread::waitFor(std::uint64_t ticket) { state_->waitFor(ticket); }

void WriterThread::waitUntilIdle() { state_->waitUntilIdle(); }

void WriterThread::waitForEveryWriter() {
    std::vector<std::shared_ptr<State>> all;
    {
        std::lock_guard lock(State::writers().mutex);
        all.assign(State::writers().alive.begin(), State::writers().alive.end());
    }
    // A writer destroyed meanwhile runs what it was handed before its thread ends: the wait sees it done.
    for (const auto& state : all) state->waitUntilIdle({std::this_thread::get_id(), exitingThread()});
}

}  // namespace platform::dispatch
