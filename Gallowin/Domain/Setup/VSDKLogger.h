// The runtime service manager's logger: every line goes to the SDK logger with the origin "VSDKLogger",
// the prefix (by default "[Gallowin] ") before the message. Error lines are written as errors, every
// other level as info.
//
// Thread safety: stateless; any thread.
#pragma once

#include "Gallowin/Export.h"
#include "Outside/QuorvaneSDK/QVLogger.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT VSDKLogger {
public:
    static constexpr const char* origin = "VSDKLogger";
    static constexpr const char* defaultPrefix = "[Gallowin] ";

    static void log(const std::string& message, outside::quorvanesdk::QVLogLevel level,
                    const std::string& prefix = defaultPrefix);
};

}  // namespace gallowin
