// A request for the authenticated transport: the complete URL request as the caller built it, plus two
// flags for the transport. A new request leaves `requiresAuthentication` absent (the transport's default
// applies) and allows a session refresh on HTTP 403.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/Export.h"

#include <optional>
#include <utility>

namespace tessaline {

struct TESSALINE_EXPORT NetRequest {
    explicit NetRequest(platform::foundation::URLRequest baseRequest) : baseRequest(std::move(baseRequest)) {}

    platform::foundation::URLRequest baseRequest;
    // True: the transport attaches the signed-in user's credentials; absent: the transport decides.
    std::optional<bool> requiresAuthentication;
    // Whether an HTTP 403 answer may make the transport refresh the user's session.
    bool shouldRefreshOn403 = true;
};

}  // namespace tessaline
