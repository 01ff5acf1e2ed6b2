// A one-shot flag that test threads wait for, with a generous bound so that a fault fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::dispatch::test {

class Signal {
public:
    void raise() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    // True once raised; false if not raised within the safety bound.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return raised_; });
    }
    bool isRaised() {
        std::lock_guard lock(mutex_);
        return raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

}  // namespace platform::dispatch::test
