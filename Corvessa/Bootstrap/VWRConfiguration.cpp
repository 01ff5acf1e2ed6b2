/*
 * Derives the application endpoint from the configuration's fields and gives its two failures
 * their textual names.
 */
#include "Corvessa/Bootstrap/VWRConfiguration.h"

#include "Corvessa/Bootstrap/VWRConfigurationError.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UTF8.h"

#include <string_view>
#include <utility>

namespace corvessa {

using platform::foundation::isValidUTF8;
using platform::foundation::kHostCharacters;
using platform::foundation::percentEncode;
using platform::foundation::URL;

std::string VWRConfigurationError::description() const {
    return code_ == Code::invalidAppName ? "invalidAppName" : "unableToBuildURL";
}

VWRConfiguration::VWRConfiguration(URL baseURL, ServerAPIVersion apiVersion, std::string appName)
    : baseURL_(std::move(baseURL)), apiVersion_(apiVersion), appName_(std::move(appName)) {}

URL VWRConfiguration::endpointURL() const {
    // Checked before encoding, so a malformed name is reported as such and never reaches the URL.
    if (!isValidUTF8(appName_)) throw VWRConfigurationError(VWRConfigurationError::Code::invalidAppName);
    // The reference has no leading slash, so the base path matters: "/site/" leads to
    // "/site/vwr/...", but "/site" leads to "/vwr/...".
    std::string reference = "vwr/" + rawValue(apiVersion_) + "/application/" + format_ + "/" + compat_ + "/e/" +
                            resolvedEnvironment_ + "/ai/" + percentEncode(appName_, kHostCharacters);
    auto url = URL::fromString(reference, baseURL_);
    if (!url) throw VWRConfigurationError(VWRConfigurationError::Code::unableToBuildURL);
    return *url;
}

}  // namespace corvessa
