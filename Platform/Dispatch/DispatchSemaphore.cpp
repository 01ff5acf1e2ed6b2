/*
 * Keeps the number of free units under a mutex. A wait checks for a unit and takes it under the
 * same lock, so two waiters cannot take the same one and the count never drops below zero.
 */
#include "Platform/Dispatch/DispatchSemaphore.h"

#include <stdexcept>

namespace platform::dispatch {

DispatchSemaphore::DispatchSemaphore(long value) : value_(value) {
    if (value < 0) throw std::invalid_argument("DispatchSemaphore needs a value of at least 0");
}

void DispatchSemaphore::signal() {
    std::lock_guard lock(mutex_);
    ++value_;
    available_.notify_one();
}

void DispatchSemaphore::wait() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return value_ > 0; });
    --value_;
}

DispatchWaitResult DispatchSemaphore::wait(Duration timeout) {
    std::unique_lock lock(mutex_);
    // The count is checked once more at the deadline, so a unit that is there by then is still
    // taken.
    if (!available_.wait_for(lock, timeout, [this] { return value_ > 0; })) return DispatchWaitResult::timedOut;
    --value_;
    return DispatchWaitResult::success;
}

}  // namespace platform::dispatch
