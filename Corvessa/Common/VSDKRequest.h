// How every runtime request is built and every response read for its redirect target and freshness.
//
// Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/Cookie.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

// The header that carries the runtime's short version on every request.
inline constexpr const char* kVSDKHeaderName = "QVMZ-Velmora-SDK";

// The runtime's short (marketing) version.
CORVESSA_EXPORT std::string vsdkShortVersion();

// A GET of `url` with a time-out of 60 seconds, whose only headers are "Cookie" (the cookies that apply
// to `url`, as "name=value" joined by "; " in list order; no header when none apply) and
// "QVMZ-Velmora-SDK" with the short version. A cookie applies when the URL's host matches its domain
// ("example.com" that host only, ".example.com" that host and its subdomains; any letter case) and, for
// a secure cookie, the URL is https.
CORVESSA_EXPORT platform::foundation::URLRequest makeVSDKRequest(const platform::foundation::URL& url,
                                                                 const std::vector<platform::net::Cookie>& cookies);

// Whether `cookie` may be sent with a request to `url` (see makeVSDKRequest).
CORVESSA_EXPORT bool cookieApplies(const platform::net::Cookie& cookie, const platform::foundation::URL& url);

// The most redirects a download follows: 6.
CORVESSA_EXPORT int maximumRedirectCount();

// True for statuses 200 to 299.
CORVESSA_EXPORT bool isSuccessStatus(int status);

// True for statuses 300 to 399.
CORVESSA_EXPORT bool isRedirect(const platform::foundation::HTTPURLResponse& response);

// The target of a redirect: the "Location" header (any letter case), resolved against the URL of the
// request that was redirected (the response's URL) when it is relative. Nothing without the header or
// when it does not parse.
CORVESSA_EXPORT std::optional<platform::foundation::URL> redirectURL(
    const platform::foundation::HTTPURLResponse& response);

// Until when downloaded content counts as fresh: `start` plus the "Cache-Control" max-age when the first
// comma-separated part that contains "max-age" holds "=" and a whole number above 0; else the date of a
// parsable "Expires" header (also one in the past); else `start` plus `defaultMaxAge` seconds.
CORVESSA_EXPORT std::optional<platform::foundation::Date> expiryDate(
    const platform::foundation::HTTPURLResponse& response, platform::foundation::Date start,
    std::int64_t defaultMaxAge);

}  // namespace corvessa
