/*
 * Turns a message, a level and a type into one line and passes it to a single SDK logger shared by
 * the whole process.
 */
#include "Tarvelle/Sources/AppLogger.h"

#include "Outside/QuorvaneSDK/QVLogger.h"

namespace tarvelle {

const std::shared_ptr<outside::quorvanesdk::QVSDKLogger>& AppLogger::logger() {
    // Never destroyed: any thread logs, also while the process exits.
    static const auto* shared = [] {
        using outside::quorvanesdk::QVLogger;
        using outside::quorvanesdk::QVSDKLogger;
        // The class is chosen before shared() is called, since the logger obtained there is the
        // one kept from then on.
        QVLogger::setInstanceClass(QVLogger::kSDKLoggerClass);
        return new std::shared_ptr<QVSDKLogger>(QVSDKLogger::shared(kComponent));
    }();
    return *shared;
}

void AppLogger::log(const std::string& message, LogType level, const std::string& type) {
    auto line = "[" + type + "] " + message;
    switch (level) {
        case LogType::error: logger()->error(std::move(line)); break;
        case LogType::info: logger()->info(std::move(line)); break;
        default: logger()->warning(std::move(line)); break;
    }
}

}  // namespace tarvelle
