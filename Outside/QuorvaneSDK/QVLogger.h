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
    static void i(const std::string& origin, std::string message);
    static void e(const std::string& origin, std::string message);
};

}  // namespace outside::quorvanesdk
