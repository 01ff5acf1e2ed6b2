/*
 * Registers three functions that scripts can call and forwards each text to the runtime Logger at
 * the matching level. The bound lambdas capture nothing and call static methods, so they do not
 * depend on the lifetime of the plugin object.
 */
#include "Corvessa/Console/JSLoggerPlugin.h"

#include "Corvessa/Common/Logger.h"

namespace corvessa {

std::string JSLoggerPlugin::pluginNamespace() const { return "JSLoggerPlugin"; }

void JSLoggerPlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("logInfo", [](std::string message) { logInfoToConsole(message); });
    binder.bind("logWarning", [](std::string message) { logWarningToConsole(message); });
    binder.bind("logError", [](std::string message) { logErrorToConsole(message); });
}

void JSLoggerPlugin::logInfoToConsole(const std::string& message) {
    Logger::info(message, Logger::Subsystem::unspecified, Logger::Category::js);
}

void JSLoggerPlugin::logWarningToConsole(const std::string& message) {
    Logger::warning(message, Logger::Subsystem::unspecified, Logger::Category::js);
}

void JSLoggerPlugin::logErrorToConsole(const std::string& message) {
    Logger::error(message, Logger::Subsystem::unspecified, Logger::Category::js);
}

}  // namespace corvessa
