/*
 * Stores logged lines in one vector and wakes threads that wait for it to grow. Readers work on
 * the vector under the same mutex or return copies of it, and `clear` also lowers the count that a
 * waiter compares against.
 */
#include "TestSupport/ContractDoubles/RecordingLogger.h"

#include <algorithm>
#include <chrono>

namespace testsupport {

void RecordingLogger::log(const std::string& message, tessaline::LogLevel level) {
    std::lock_guard lock(mutex_);
    // A dropped line also wakes nobody, so `waitForLines` makes no progress while keeping is off.
    if (!keepsLines_) return;
    lines_.emplace_back(message, level);
    changed_.notify_all();
}

std::vector<RecordingLogger::Line> RecordingLogger::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> RecordingLogger::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    for (const auto& line : lines_) result.push_back(line.first);
    return result;
}

std::size_t RecordingLogger::count(const std::string& prefix, std::optional<tessaline::LogLevel> level) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.first.rfind(prefix, 0) == 0 && (!level || line.second == *level);
    }));
}

bool RecordingLogger::contains(const std::string& prefix, tessaline::LogLevel level) const {
    // Takes no lock here: `count` locks the mutex, which is not recursive.
    return count(prefix, level) > 0;
}

void RecordingLogger::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool RecordingLogger::waitForLines(std::size_t count) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so lines logged earlier count; after a timeout its
    // last value is returned.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lines_.size() >= count; });
}

void RecordingLogger::setKeepsLines(bool keeps) {
    std::lock_guard lock(mutex_);
    keepsLines_ = keeps;
}

}  // namespace testsupport
