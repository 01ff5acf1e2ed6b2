// Where the bootstrapper puts the runtime's page: the web view of the runtime (a platform web view, see
// PlatformRuntimeWebView), replaced by the hybrid container's own once it exists.
//
// Thread safety: REQUIRES the main thread.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string>

namespace gallowin {

class GALLOWIN_EXPORT RuntimeWebView {
public:
    virtual ~RuntimeWebView() = default;

    // Loads `html` as the page at `baseURL`; without a base URL the page has no origin of its own.
    virtual void loadHTMLString(const std::string& html, const std::optional<platform::foundation::URL>& baseURL) = 0;
};

}  // namespace gallowin
