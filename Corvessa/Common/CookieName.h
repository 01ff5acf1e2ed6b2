// The server pinning cookies: the downloaders pick them out of manifest responses and send them again
// with later requests.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

enum class CookieName { qvmzStream, trellisProxyStream, trellisStream };

// Every case, in declaration order.
inline constexpr std::array<CookieName, 3> kAllCookieNames{CookieName::qvmzStream, CookieName::trellisProxyStream,
                                                           CookieName::trellisStream};

// "qvmz-stream", "trellis-proxy-stream", "trellis-stream".
CORVESSA_EXPORT std::string rawValue(CookieName name);
CORVESSA_EXPORT std::optional<CookieName> cookieNameFromRawValue(std::string_view text);

}  // namespace corvessa
