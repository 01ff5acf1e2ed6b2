#include "Outside/QuorvaneSDK/QVSDKLogger.h"

#include "Outside/QuorvaneSDK/QVLogger.h"
#include "Outside/QuorvaneSDK/QVSDKRedaction.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace outside::quorvanesdk {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<QVSDKLogger>> loggers;
};

// Never destroyed: code running while the process exits may still log.
Registry& registry() {
    static auto* instance = new Registry();
    return *instance;
}

const char* levelName(QVSDKLogger::Level level) {
    switch (level) {
        case QVSDKLogger::Level::debug: return "DEBUG";
        case QVSDKLogger::Level::info: return "INFO";
        case QVSDKLogger::Level::warning: return "WARNING";
        case QVSDKLogger::Level::error: return "ERROR";
    }
    return "INFO";
}

}  // namespace

std::shared_ptr<QVSDKLogger> QVSDKLogger::shared(const std::string& component) {
    auto& loggers = registry();
    std::lock_guard lock(loggers.mutex);
    auto& logger = loggers.loggers[component];
    if (!logger) logger.reset(new QVSDKLogger(component));
    return logger;
}

std::vector<std::string> QVSDKLogger::components() {
    auto& loggers = registry();
    std::lock_guard lock(loggers.mutex);
    std::vector<std::string> names;
    for (const auto& [name, logger] : loggers.loggers) names.push_back(name);
    return names;
}

void QVSDKLogger::log(Level level, std::string message) {
    std::lock_guard lock(mutex_);
    if (QVLogger::instanceClass() == QVLogger::kSDKLoggerClass) {
        // Redacted up to a little past where the file cuts it, ending after a whole run of letters and digits,
        // with the full redacted length for the cut's marker: the file gets the line it would cut from the
        // text redacted whole, and no part of a record id unredacted.
        const std::string prefix = std::string(levelName(level)) + " ";
        fileLogger_->append(prefix + QVSDKRedaction::redactedHead(message, QVFileLogger::kMaxLineBytes + 1),
                            prefix.size() + QVSDKRedaction::redactedSize(message));
    }
    entries_.push_back({level, QVFileLogger::boundedLine(message)});
    trim();
}

void QVSDKLogger::trim() {
    while (entries_.size() > maxEntries_) {
        entries_.pop_front();
        ++dropped_;
    }
}

std::vector<QVSDKLogger::Entry> QVSDKLogger::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::size_t QVSDKLogger::droppedCount() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t QVSDKLogger::maxEntries() const {
    std::lock_guard lock(mutex_);
    return maxEntries_;
}

void QVSDKLogger::setMaxEntries(std::size_t maxEntries) {
    if (maxEntries == 0) throw std::invalid_argument("QVSDKLogger keeps at least one entry");
    std::lock_guard lock(mutex_);
    maxEntries_ = maxEntries;
    trim();
}

void QVSDKLogger::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    dropped_ = 0;
}

void QVSDKLogger::clearAll() {
    auto& loggers = registry();
    std::lock_guard lock(loggers.mutex);
    for (const auto& [name, logger] : loggers.loggers) logger->clear();
}

}  // namespace outside::quorvanesdk
