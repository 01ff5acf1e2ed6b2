// The configuration summary at the top of the debug console: the manifest URL, the server API version,
// the runtime's short version and the features the configuration turns on.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/BootManager/BootstrapConfiguration.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <string>

namespace platform::foundation {
class Bundle;
}

namespace corvessa {

struct CORVESSA_EXPORT SummaryViewModel {
    std::string url;
    std::string apiVersion;
    // "v" and the "CFBundleShortVersionString" of `ownBundle`'s Info.json; "v?" when it is missing or no text.
    std::string vsdkVersion;
    // "module bundling", "webview offline image", "binary cache", "offline image prefetch" and the static
    // resource entry, each only when it applies, joined by ", ".
    std::string enabledFeatures;

    // Reads Corvessa's own bundle.
    SummaryViewModel(const platform::foundation::URL& endpointURL, const BootstrapConfiguration& configuration);
    SummaryViewModel(const platform::foundation::URL& endpointURL, const BootstrapConfiguration& configuration,
                     const platform::foundation::Bundle& ownBundle);

    bool operator==(const SummaryViewModel&) const = default;
};

}  // namespace corvessa
