/*
 * Passes each plugin message to the SDK logger method that matches its level.
 */
#include "Outside/TessalineImplementation/PluginLogger.h"

namespace outside::tessalineimplementation {

// The name member must stay declared before the logger, which is looked up with it after the
// parameter has been moved from.
PluginLogger::PluginLogger(std::string pluginName)
    : pluginName_(std::move(pluginName)), logger_(quorvanesdk::QVSDKLogger::shared(pluginName_)) {}

void PluginLogger::log(const std::string& message, tessaline::LogLevel level) {
    switch (level) {
        case tessaline::LogLevel::error: logger_->error(message); break;
        case tessaline::LogLevel::warning: logger_->warning(message); break;
        case tessaline::LogLevel::info: logger_->info(message); break;
        case tessaline::LogLevel::debug: logger_->debug(message); break;
    }
}

}  // namespace outside::tessalineimplementation
