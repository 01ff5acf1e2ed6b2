/*
 * Passes each class-level log call to the shared component logger of its origin, and keeps one
 * process-wide flag for the logger class in use.
 */
#include "Outside/QuorvaneSDK/QVLogger.h"

#include <atomic>
#include <utility>

namespace outside::quorvanesdk {

namespace {

std::atomic<bool>& writesFiles() {
    static std::atomic<bool> value{false};
    return value;
}

}  // namespace

bool QVLogger::setInstanceClass(const std::string& className) {
    if (className != kMemoryLoggerClass && className != kSDKLoggerClass) return false;
    // The two accepted names reduce to one flag: "QVSDKLogger" stores true and "QVLogger" stores
    // false.
    writesFiles().store(className == kSDKLoggerClass);
    return true;
}

std::string QVLogger::instanceClass() { return writesFiles().load() ? kSDKLoggerClass : kMemoryLoggerClass; }

void QVLogger::i(const std::string& origin, std::string message) {
    QVSDKLogger::shared(origin)->info(std::move(message));
}

void QVLogger::e(const std::string& origin, std::string message) {
    QVSDKLogger::shared(origin)->error(std::move(message));
}

}  // namespace outside::quorvanesdk
