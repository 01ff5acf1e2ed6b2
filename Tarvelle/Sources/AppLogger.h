// The host's one logging front: every host log line goes to the outside SDK's logger component
// "TestHarness" as "[<type>] <message>", where the type is the caller's module and source file
// ("Tarvelle/AppFeedbackManager").
//
// Levels: LogType::error goes to the logger's error entry, LogType::info to its info entry, and every
// other level, debug included, to its warning entry.
//
// Thread safety: any thread. The shared logger is made once, on first use, also when several threads log
// for the first time at once.
#pragma once

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/LogType.h"

#include <memory>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT AppLogger {
public:
    static constexpr const char* kComponent = "TestHarness";
    static constexpr const char* kType = "Tarvelle/AppLogger";

    AppLogger() = delete;

    // The SDK logger of kComponent; making it first switches the SDK's logger class to its file logger.
    static const std::shared_ptr<outside::quorvanesdk::QVSDKLogger>& logger();

    static void log(const std::string& message, LogType level, const std::string& type);
    static void logError(const std::string& message) { log(message, LogType::error, kType); }
    static void logInfo(const std::string& message) { log(message, LogType::info, kType); }
    static void logDebug(const std::string& message) { log(message, LogType::debug, kType); }
};

}  // namespace tarvelle
