// The SDK's logger: one logger per component name, each keeping the newest entries written to it, in
// order, so that the host (and tests) can read a component's recent log back. Each logger keeps at most
// maxEntries() entries (a ring: the oldest go first), each cut to QVFileLogger::kMaxLineBytes
// (QVFileLogger::boundedLine), and counts those it dropped; history lives in the host's log files.
//
// After QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass) every entry is also written, its record
// ids redacted (QVSDKRedaction), as one line "<LEVEL> <message>" to the component's log file
// (fileLogger()).
//
// Thread safety: any thread; entries written from several threads keep one order per component.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVFileLogger.h"

#include <memory>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVSDKLogger {
public:
    enum class Level { debug, info, warning, error };

    struct Entry {
        Level level;
        std::string message;

        bool operator==(const Entry&) const = default;
    };

    // The logger of `component`; the same object for the same name for the rest of the process.
    static std::shared_ptr<QVSDKLogger> shared(const std::string& component);
    // The names of every component that has a logger, in name order.
    static std::vector<std::string> components();

    QVSDKLogger(const QVSDKLogger&) = delete;
    QVSDKLogger& operator=(const QVSDKLogger&) = delete;

    const std::string& component() const { return component_; }

    void log(Level level, std::string message);
    void debug(std::string message) { log(Level::debug, std::move(message)); }
    void info(std::string message) { log(Level::info, std::move(message)); }
    void warning(std::string message) { log(Level::warning, std::move(message)); }
    void error(std::string message) { log(Level::error, std::move(message)); }

    // How many entries a logger keeps unless told otherwise.
    static constexpr std::size_t kDefaultMaxEntries = 1000;

    // The newest entries written, at most maxEntries(), oldest first.
    std::vector<Entry> entries() const;
    // How many entries were dropped to keep within the bound since the last clear().
    std::size_t droppedCount() const;
    std::size_t maxEntries() const;
    // Keeps at most `maxEntries` entries from now on, dropping the oldest beyond it at once.
    // REQUIRES: maxEntries > 0.
    void setMaxEntries(std::size_t maxEntries);
    // Forgets every entry and the dropped count (tests start from an empty log).
    void clear();
    // clear() on every logger: at a change of user, what the previous user's session logged leaves memory.
    static void clearAll();

    // The component's log file.
    const std::shared_ptr<QVFileLogger>& fileLogger() const { return fileLogger_; }

private:
    explicit QVSDKLogger(std::string component)
        : component_(std::move(component)), fileLogger_(std::make_shared<QVFileLogger>(component_)) {}

    const std::string component_;
    const std::shared_ptr<QVFileLogger> fileLogger_;
    // Drops the oldest entries beyond the bound. REQUIRES: mutex_ held.
    void trim();

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t maxEntries_ = kDefaultMaxEntries;
    std::size_t dropped_ = 0;
};

}  // namespace outside::quorvanesdk
