/*
 * Builds the runtime's HTTP requests and interprets the responses: which cookies go along, which
 * statuses mean success or redirect, where a redirect leads and when a response expires. Expiry
 * prefers a usable max-age, then a readable Expires date, then the caller's default. The header
 * parsers return nothing for malformed input, which is what lets expiryDate fall through to the
 * next source.
 */
#include "Corvessa/Common/VSDKRequest.h"

#include "Corvessa/Common/VSDKFormatters.h"
#include "Corvessa/Common/URLResolution.h"

#include <cctype>
#include <charconv>
#include <cmath>

#ifndef CORVESSA_SHORT_VERSION
#error "CORVESSA_SHORT_VERSION is set by the build"
#endif

namespace corvessa {

using platform::foundation::Date;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;

namespace {

std::string lowerCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number: an optional sign and one or more ASCII digits, nothing else, within int64.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    // std::from_chars accepts a minus but no plus, so the plus is removed by hand. The digit test
    // then refuses a second sign, as in "+-5".
    bool hasPlus = !text.empty() && text.front() == '+';
    if (hasPlus) text.remove_prefix(1);
    std::string_view digits = !hasPlus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses numbers beyond int64 and trailing text such as the "s" in "60s".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Splits the header at commas: "public, max-age=3600" gives the parts "public" and "
// max-age=3600", and so 3600. Values below 1 count as no max-age.
std::optional<std::int64_t> maxAge(std::string_view cacheControl) {
    std::size_t start = 0;
    // `start` may equal the size after a trailing comma; substr then yields an empty last part.
    while (start <= cacheControl.size()) {
        std::size_t comma = cacheControl.find(',', start);
        std::string_view part =
            cacheControl.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (part.find("max-age") != std::string_view::npos) {
            // Only the first part naming max-age decides.
            std::size_t equals = part.find('=');
            if (equals == std::string_view::npos) return std::nullopt;
            auto seconds = wholeNumber(part.substr(equals + 1));
            if (!seconds || *seconds < 1) return std::nullopt;
            return seconds;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return std::nullopt;
}

std::optional<Date> addingSeconds(Date start, double seconds) {
    Date result = start.addingSeconds(seconds);
    // An infinite or NaN sum becomes nothing, since such a date could not be compared sensibly.
    if (!std::isfinite(result.secondsSince1970())) return std::nullopt;
    return result;
}

}  // namespace

std::string vsdkShortVersion() { return CORVESSA_SHORT_VERSION; }

// Decides by host and secure flag alone, ignoring letter case in host names. An empty cookie
// domain matches nothing.
bool cookieApplies(const platform::net::Cookie& cookie, const URL& url) {
    auto host = url.host();
    if (!host || cookie.domain.empty()) return false;
    if (cookie.secure && url.scheme() != "https") return false;
    std::string domain = lowerCased(cookie.domain);
    std::string requestHost = lowerCased(*host);
    // Without a leading dot the cookie belongs to exactly one host, not to its subdomains.
    if (domain.front() != '.') return requestHost == domain;
    std::string bare = domain.substr(1);
    if (bare.empty()) return false;
    // The dot is part of the compared suffix: ".example.com" matches "example.com" and
    // "a.example.com" but not "badexample.com". The size test must come first, or the subtraction
    // would wrap.
    return requestHost == bare || (requestHost.size() > domain.size() &&
                                   requestHost.compare(requestHost.size() - domain.size(), domain.size(), domain) == 0);
}

URLRequest makeVSDKRequest(const URL& url, const std::vector<platform::net::Cookie>& cookies) {
    URLRequest request(url, URLRequest::CachePolicy::useProtocolCachePolicy, 60.0);
    std::string cookieHeader;
    for (const auto& cookie : cookies) {
        if (!cookieApplies(cookie, url)) continue;
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += cookie.name + "=" + cookie.value;
    }
    // With no matching cookie the header is left unset rather than sent empty.
    if (!cookieHeader.empty()) request.setValue(cookieHeader, "Cookie");
    request.setValue(vsdkShortVersion(), kVSDKHeaderName);
    return request;
}

int maximumRedirectCount() { return 6; }

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

// The whole 3xx range counts, 304 included, so a true result does not promise a target;
// redirectURL still returns nothing without a Location.
bool isRedirect(const HTTPURLResponse& response) {
    return response.statusCode() >= 300 && response.statusCode() <= 399;
}

std::optional<URL> redirectURL(const HTTPURLResponse& response) {
    auto location = response.value("Location");
    if (!location) return std::nullopt;
    return makeURL(*location, response.url());
}

std::optional<Date> expiryDate(const HTTPURLResponse& response, Date start, std::int64_t defaultMaxAge) {
    if (auto cacheControl = response.value("Cache-Control")) {
        // A usable max-age settles the matter even if an Expires header is present: "max-age=60"
        // gives `start` plus 60 seconds.
        if (auto seconds = maxAge(*cacheControl)) return addingSeconds(start, static_cast<double>(*seconds));
    }
    if (auto expires = response.value("Expires")) {
        // Expires names an absolute date, so `start` plays no part; an unreadable one leads on to
        // the default.
        if (auto date = VSDKFormatters::parseExpiresHeader(*expires)) return date;
    }
    return addingSeconds(start, static_cast<double>(defaultMaxAge));
}

}  // namespace corvessa
