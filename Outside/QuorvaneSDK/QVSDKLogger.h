// The SDK's logger: one logger per component name, each keeping the entries written to it, in order, so
// that the host (and tests) can read a component's log back. Entries live in memory for the process.
//
// Thread safety: any thread; entries written from several threads keep one order per component.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <memory>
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

    // Everything written so far, oldest first.
    std::vector<Entry> entries() const;
    // Forgets every entry (tests start from an empty log).
    void clear();

private:
    explicit QVSDKLogger(std::string component) : component_(std::move(component)) {}

    const std::string component_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace outside::quorvanesdk
