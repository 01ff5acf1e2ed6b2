#include "Outside/QuorvaneSDK/QVSDKLogger.h"

#include <map>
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
    entries_.push_back({level, std::move(message)});
}

std::vector<QVSDKLogger::Entry> QVSDKLogger::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void QVSDKLogger::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace outside::quorvanesdk
