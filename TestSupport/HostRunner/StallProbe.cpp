/*
 * Times how late blocks on the main queue run. The probe's thread posts a block, waits until it
 * has run, pauses for the period and posts the next; the block itself records the delay. All of
 * them meet in one shared state under its mutex.
 */
#include "TestSupport/HostRunner/StallProbe.h"

#include "Platform/Dispatch/DispatchQueue.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace testsupport {

// Owned jointly by the probe, its thread and the queued block, so a block that runs after the
// probe is gone still finds the mutex and the clock.
struct StallProbe::Shared {
    explicit Shared(Now clock) : now(std::move(clock)), since(now()) {}

    const Now now;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool waiting = false;  // a block is queued
    // The latest reset: a block posted before it counts its delay from there.
    Clock::time_point since;
    Clock::duration longest{};
};

StallProbe::StallProbe(std::chrono::milliseconds period, Now now) : shared_(std::make_shared<Shared>(std::move(now))) {
    poster_ = std::thread([shared = shared_, period] {
        std::unique_lock lock(shared->mutex);
        while (!shared->stopping) {
            shared->waiting = true;
            const auto posted = shared->now();
            platform::dispatch::DispatchQueue::main()->async([shared, posted] {
                // Read before the lock is taken, so waiting for the mutex adds nothing to the
                // delay.
                const auto ran = shared->now();
                std::lock_guard lock(shared->mutex);
                // Posted at 100 ms, reset at 400 and run at 450, a block counts 50 ms. If a reset
                // slips in after `ran` was read, the delay is negative and the max drops it.
                const auto delay = ran - std::max(posted, shared->since);
                shared->longest = std::max(shared->longest, delay);
                shared->waiting = false;
                shared->changed.notify_all();
            });
            // Stopping ends this wait too: the destructor joins on the main thread, where the
            // queued block cannot run meanwhile.
            shared->changed.wait(lock, [&] { return shared->stopping || !shared->waiting; });
            shared->changed.wait_for(lock, period, [&] { return shared->stopping; });
        }
    });
}

StallProbe::~StallProbe() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
    poster_.join();
}

double StallProbe::longestSeconds() const {
    std::lock_guard lock(shared_->mutex);
    return std::chrono::duration<double>(shared_->longest).count();
}

void StallProbe::reset() {
    std::lock_guard lock(shared_->mutex);
    shared_->longest = {};
    shared_->since = shared_->now();
}

void StallProbe::raise(double seconds) {
    std::lock_guard lock(shared_->mutex);
    shared_->longest =
        std::max(shared_->longest, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace testsupport
