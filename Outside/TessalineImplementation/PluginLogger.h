// The logger a plugin or service gets in its platform API: each line goes, at its level, to the SDK
// logger component named after the plugin ("Wendrith-Nolvaren", "Hestrand", ...).
//
// Thread safety: any thread (the SDK logger keeps one order per component).
#pragma once

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Outside/TessalineImplementation/Export.h"
#include "Tessaline/Logger.h"

#include <memory>
#include <string>

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT PluginLogger : public tessaline::Logger {
public:
    explicit PluginLogger(std::string pluginName);
    PluginLogger(const PluginLogger&) = delete;
    PluginLogger& operator=(const PluginLogger&) = delete;

    void log(const std::string& message, tessaline::LogLevel level) override;

    const std::string& pluginName() const { return pluginName_; }

private:
    const std::string pluginName_;
    const std::shared_ptr<quorvanesdk::QVSDKLogger> logger_;
};

}  // namespace outside::tessalineimplementation
