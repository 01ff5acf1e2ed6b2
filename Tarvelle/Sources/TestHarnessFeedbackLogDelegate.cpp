/*
 * Builds the feedback text in one string: the version line, then a ruled section for each logger
 * component with content, then the plugin list.
 */
#include "Tarvelle/Sources/TestHarnessFeedbackLogDelegate.h"

#include "Outside/QuorvaneSDK/QVFileLogger.h"
#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Tarvelle/Sources/CumulexPluginManaging.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"

namespace tarvelle {

std::string TestHarnessFeedbackLogDelegate::deviceContextAndLogMetadataForEmail() {
    // The parentheses matter: braces would make a string of two characters instead of 80 equals
    // signs.
    const std::string rule(80, '=');
    const auto version = platform::foundation::Bundle::main()->objectForInfoDictionaryKey("CFBundleShortVersionString");
    std::string text = localizedWithFormat(
        "version-info-app", {version && version->is_string() ? version->get<std::string>() : localized("unknown")});
    text += "\n\n";
    for (const auto& component : outside::quorvanesdk::QVSDKLogger::components()) {
        const auto logger = outside::quorvanesdk::QVSDKLogger::shared(component);
        // A component without a file logger reads as empty and is skipped like one with an empty
        // file, leaving no bare heading.
        const auto file = logger->fileLogger() ? logger->fileLogger()->readAll() : std::string();
        if (file.empty()) continue;
        text += rule + "\n" + logger->component() + "\n" + rule + "\n" + file + "\n\n";
    }
    text += rule + "\nCumulex Plugins\n" + rule + "\n";
    // A plugin without a version is still listed, as "name - -".
    for (const auto& [name, pluginVersion] : CumulexPluginManaging::getPluginsVersions()) {
        text += name + " - " + pluginVersion.value_or("-") + "\n";
    }
    return text;
}

}  // namespace tarvelle
