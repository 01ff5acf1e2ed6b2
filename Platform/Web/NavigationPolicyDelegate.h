// Decides whether a web view may follow a navigation (a link, a script setting the location, a load
// started natively, a redirect) in its main frame or a sub frame.
//
// A web view holds its delegate weakly: the owner keeps it alive, and may replace it at any time. With
// no delegate (or one that has gone), every navigation is allowed.
//
// Thread safety: called on the main thread, before the navigation starts.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/Web/Export.h"

#include <optional>
#include <string>

namespace platform::web {

enum class NavigationPolicy { allow, cancel };

// What a navigation asks for.
struct PLATFORM_WEB_EXPORT NavigationAction {
    // The request's address as the engine gives it ("" when the request has none).
    std::string urlText;
    // The same address parsed; nothing when there is none or it does not parse.
    std::optional<foundation::URL> url;
    bool isRedirect = false;
};

class PLATFORM_WEB_EXPORT NavigationPolicyDelegate {
public:
    virtual ~NavigationPolicyDelegate() = default;

    // Allows or cancels the navigation. A cancelled navigation leaves the current page in place.
    virtual NavigationPolicy decidePolicy(const NavigationAction& action) = 0;
};

}  // namespace platform::web
