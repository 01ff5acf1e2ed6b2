// The bridge plugin through which the web application's scripts write into the runtime log: "logInfo",
// "logWarning" and "logError" each take one text and log it unchanged through the runtime Logger with
// subsystem unspecified and category js.
//
// Thread safety: holds no state; the bound methods may run on any thread.
#pragma once

#include "Corvessa/Export.h"
#include "Outside/Cumulex/Plugin.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT JSLoggerPlugin : public outside::cumulex::Plugin {
public:
    JSLoggerPlugin() = default;
    JSLoggerPlugin(const JSLoggerPlugin&) = delete;
    JSLoggerPlugin& operator=(const JSLoggerPlugin&) = delete;

    // "JSLoggerPlugin".
    std::string pluginNamespace() const override;
    void bind(outside::cumulex::Binder& binder) override;

    static void logInfoToConsole(const std::string& message);
    static void logWarningToConsole(const std::string& message);
    static void logErrorToConsole(const std::string& message);
};

}  // namespace corvessa
