// A counting semaphore: wait takes one unit (blocking while there is none), signal gives one back.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchWaitResult.h"
#include "Platform/Dispatch/Export.h"

#include <condition_variable>
#include <mutex>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT DispatchSemaphore {
public:
    // REQUIRES: value >= 0 (else throws std::invalid_argument).
    explicit DispatchSemaphore(long value);
    DispatchSemaphore(const DispatchSemaphore&) = delete;
    DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

    // Adds one unit and wakes one waiter, if any.
    void signal();
    // Takes one unit, blocking until one is available.
    void wait();
    // Takes one unit if one becomes available within `timeout` of real time (returns success); else
    // takes nothing and returns timedOut.
    DispatchWaitResult wait(Duration timeout);

private:
    std::mutex mutex_;
    std::condition_variable available_;
    long value_;
};

}  // namespace platform::dispatch
