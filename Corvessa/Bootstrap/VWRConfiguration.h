// Names the server and the web application the runtime downloads, and derives the application endpoint
// (the manifest URL) from them.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Bootstrap/ServerAPIVersion.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT VWRConfiguration {
public:
    VWRConfiguration(platform::foundation::URL baseURL, ServerAPIVersion apiVersion, std::string appName);

    const platform::foundation::URL& baseURL() const { return baseURL_; }
    ServerAPIVersion apiVersion() const { return apiVersion_; }
    const std::string& appName() const { return appName_; }
    const std::string& format() const { return format_; }
    const std::string& compat() const { return compat_; }
    const std::string& resolvedEnvironment() const { return resolvedEnvironment_; }

    // "vwr/<apiVersion>/application/amd/0/e/native/ai/<appName>" resolved against the base URL (RFC 3986:
    // the base's last path segment, query and fragment are dropped). The name is percent-encoded: letters,
    // digits and !$&'()*+,-.:;=[]_~ stay, every other UTF-8 byte becomes "%XX" (so "a/b" stays one
    // segment, "a%2Fb"). Throws VWRConfigurationError: invalidAppName when the name is not valid UTF-8,
    // unableToBuildURL when the result is no URL.
    platform::foundation::URL endpointURL() const;

private:
    platform::foundation::URL baseURL_;
    ServerAPIVersion apiVersion_;
    std::string appName_;
    std::string format_ = "amd";
    std::string compat_ = "0";
    std::string resolvedEnvironment_ = "native";
};

}  // namespace corvessa
