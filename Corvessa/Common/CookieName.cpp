/*
 * Translates pinning cookie names to text and back.
 */
#include "Corvessa/Common/CookieName.h"

namespace corvessa {

std::string rawValue(CookieName name) {
    switch (name) {
        case CookieName::qvmzStream: return "qvmz-stream";
        case CookieName::trellisProxyStream: return "trellis-proxy-stream";
        case CookieName::trellisStream: return "trellis-stream";
    }
    return {};
}

std::optional<CookieName> cookieNameFromRawValue(std::string_view text) {
    // Searching through rawValue keeps the spellings in one place; matching is exact and
    // case-sensitive, and unknown text gives nothing.
    for (CookieName name : kAllCookieNames) {
        if (rawValue(name) == text) return name;
    }
    return std::nullopt;
}

}  // namespace corvessa
