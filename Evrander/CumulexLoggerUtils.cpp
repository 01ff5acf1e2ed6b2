/*
 * Reads a plugin's version from its bundle's info dictionary; a missing key and a non-string value
 * both end in the fallback.
 */
#include "Evrander/CumulexLoggerUtils.h"

#include "Platform/Foundation/JSON.h"

namespace evrander {

std::string CumulexLoggerUtils::getPluginVersion(const platform::foundation::Bundle& bundle) {
    auto version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    if (version && version->is_string()) return version->get<std::string>();
    return "undefined";
}

}  // namespace evrander
