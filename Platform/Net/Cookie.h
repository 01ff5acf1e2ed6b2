// An HTTP cookie as a session's cookie jar holds it.
//
// `domain` follows the platform's cookie rules: a leading "." means the domain and all its subdomains;
// without it the cookie goes to that exact host only. Thread safety: a value type.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Net/Export.h"

#include <optional>
#include <string>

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

}  // namespace platform::net
