// The SDK's class-level log calls: an info line or an error line, each written with its origin (the name
// of the class that logs) into the component logger of that origin, so the origin's lines can be read
// back through QVSDKLogger::shared(origin).
//
// Thread safety: any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"

#include <string>

namespace outside::quorvanesdk {

using QVLogLevel = QVSDKLogger::Level;

class OUTSIDE_QUORVANE_SDK_EXPORT QVLogger {
public:
    // The logger classes: the plain one keeps entries in memory only (the default); the SDK logger also
    // writes them to each component's log file.
    static constexpr const char* kMemoryLoggerClass = "QVLogger";
    static constexpr const char* kSDKLoggerClass = "QVSDKLogger";

    // Makes the SDK's logger instances of `className` from now on. Returns false for a name that is no
    // logger class; nothing changes then.
    static bool setInstanceClass(const std::string& className);
    static std::string instanceClass();

    static void i(const std::string& origin, std::string message);
    static void e(const std::string& origin, std::string message);
};

}  // namespace outside::quorvanesdk
