/*
 * Holds a path set by hand and calls its observers, kept by token, on the thread that sets it.
 */
#include "Platform/Net/ManualPathSource.h"

#include <utility>
#include <vector>

namespace platform::net {

ManualPathSource::ManualPathSource(NetworkPath path) : path_(path) {}

NetworkPath ManualPathSource::currentPath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

std::uint64_t ManualPathSource::addObserver(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    observers_.emplace(nextToken_, std::move(changed));
    return nextToken_++;
}

void ManualPathSource::removeObserver(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void ManualPathSource::setPath(NetworkPath path) {
    std::vector<std::function<void()>> observers;
    {
        std::lock_guard lock(mutex_);
        path_ = path;
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    // Called after the lock is released and the path stored: an observer may call currentPath(),
    // which takes the same mutex, and reads the new path.
    for (const auto& observer : observers) observer();
}

}  // namespace platform::net
