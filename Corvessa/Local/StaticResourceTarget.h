// Which request targets the local static-resource server serves, and the platform URL each stands for.
//
// The server fetches what it serves with the user's credentials, so a target must name a static resource
// of the platform's server and nothing else: "/resource/", a 13-digit time stamp, "/" and a non-empty
// name, optionally followed by a query. The target must not hold "#", "@" or "\", an encoded "/" or "\"
// ("%2F", "%5C" in either case), or a path segment that, once decoded, is "." or "..", holds "%" (a double
// encoding such as "%25"), NUL or ";", or is not well-formed UTF-8 (an overlong form such as "%c0%ae").
//
// Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <optional>
#include <string_view>

namespace corvessa {

// Whether `target` (the request target as received, still percent-encoded) has the served form.
CORVESSA_EXPORT bool isServedStaticResourceTarget(std::string_view target);

// Whether `url` has the scheme, host and port of `baseURL`.
CORVESSA_EXPORT bool hasSameOrigin(const platform::foundation::URL& url, const platform::foundation::URL& baseURL);

}  // namespace corvessa
