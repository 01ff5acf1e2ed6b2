/*
 * Appends each call's value to one list under a mutex and wakes the waiting threads. Readers take
 * the same mutex and return copies, so a result stays unchanged while later calls arrive.
 */
#include "Outside/Cumulex/RecordingCallback.h"

#include "Platform/Foundation/JSON.h"

#include <stdexcept>

namespace outside::cumulex {

void RecordingCallback::send(std::optional<platform::foundation::JSON> value) {
    std::lock_guard lock(mutex_);
    values_.push_back(std::move(value));
    arrived_.notify_all();
}

std::vector<std::optional<platform::foundation::JSON>> RecordingCallback::values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

std::size_t RecordingCallback::callCount() const {
    std::lock_guard lock(mutex_);
    return values_.size();
}

std::optional<platform::foundation::JSON> RecordingCallback::lastValue() const {
    std::lock_guard lock(mutex_);
    if (values_.empty()) throw std::logic_error("the callback was not called");
    return values_.back();
}

bool RecordingCallback::waitForCalls(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping too, so calls that arrived earlier count, and a
    // spurious wakeup does not end the wait.
    return arrived_.wait_for(lock, timeout, [&] { return values_.size() >= count; });
}

}  // namespace outside::cumulex
