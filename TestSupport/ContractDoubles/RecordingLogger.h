// A logger for tests that keeps every line it is given, so a test can look at what was logged or wait
// for lines logged on other threads.
//
// Thread safety: may be used from any thread; every operation locks the logger's own mutex.
#pragma once

#include "Tessaline/Logger.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class RecordingLogger : public tessaline::Logger {
public:
    using Line = std::pair<std::string, tessaline::LogLevel>;

    void log(const std::string& message, tessaline::LogLevel level) override;

    // Every line logged so far (since the last `clear`), oldest first.
    std::vector<Line> lines() const;
    // The messages of `lines()`, without their levels.
    std::vector<std::string> messages() const;
    // How many lines begin with `prefix` (at `level` when given).
    std::size_t count(const std::string& prefix, std::optional<tessaline::LogLevel> level = std::nullopt) const;
    // Whether some line at `level` begins with `prefix`.
    bool contains(const std::string& prefix, tessaline::LogLevel level) const;
    // Forgets every line.
    void clear();
    // Waits (at most 10 s, as a safety net) until `count` lines are kept. Returns whether they are.
    bool waitForLines(std::size_t count);

    // Whether `log` keeps the lines it is given (at first it does). A benchmark that reads no lines turns
    // it off, so that what it measures holds no log.
    void setKeepsLines(bool keeps);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Line> lines_;
    bool keepsLines_ = true;
};

}  // namespace testsupport
