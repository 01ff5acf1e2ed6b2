// An HTTP cookie as a session's cookie jar holds it.
//
// `domain` follows the platform's cookie rules: a leading "." means the domain and all its subdomains;
// without it the cookie goes to that exact host only. Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Net/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

struct PLATFORM_NET_EXPORT Cookie {
    std::string name{};
    std::string value{};
    // The host the cookie is sent to; empty when adding means "the URL's host, that host only".
    std::string domain{};
    std::string path = "/";
    bool secure = false;    // sent over https only
    bool httpOnly = false;  // not for scripts (kept for web views; the HTTP client ignores it)
    // When the cookie ends; nothing for a cookie that lasts as long as the session.
    std::optional<foundation::Date> expires{};

    bool operator==(const Cookie&) const = default;
};

// Whether the text can stand as a cookie's name (not empty; no control character, ";", "=", space or ",")
// or as its value, path or domain (no control character or ";"), so that it cannot add to a Cookie header.
PLATFORM_NET_EXPORT bool isValidCookieName(std::string_view name);
PLATFORM_NET_EXPORT bool isValidCookieValue(std::string_view text);

}  // namespace platform::net
