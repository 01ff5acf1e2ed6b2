/*
 * Turns the Set-Cookie headers of one response into cookies. cookiesSetBy walks the header fields
 * and hands each matching value to parse, which splits it at semicolons, reads the name and value
 * from the first part, fills in defaults from the URL and lets the attributes override them. A
 * header that parse refuses is skipped without affecting the others.
 */
#include "Corvessa/Bootstrap/ResponseCookies.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace corvessa {

namespace {

std::string trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string lowercased(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A suffix match counts only at a label boundary: for "example.com", the host "shop.example.com"
// has a dot at index 16 - 11 - 1 = 4 and matches, while "badexample.com" has a "d" at index 2 and
// does not.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

std::string defaultPath(const platform::foundation::URL& url) {
    const auto path = url.percentEncodedPath();
    const auto slash = path.rfind('/');
    // "/a/b/c" gives "/a/b", while "/a" has its only slash at 0 and gives "/".
    if (path.empty() || path.front() != '/' || slash == 0 || slash == std::string::npos) return "/";
    return path.substr(0, slash);
}

std::optional<platform::net::Cookie> parse(std::string_view header, const platform::foundation::URL& url,
                                           const std::string& host) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = header.find(';', start);
        parts.push_back(header.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // The part is pushed before this test, so even an empty header leaves one element and
        // parts.front() below is valid.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
    const auto equals = parts.front().find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    platform::net::Cookie cookie;
    cookie.name = trimmed(parts.front().substr(0, equals));
    cookie.value = trimmed(parts.front().substr(equals + 1));
    if (cookie.name.empty()) return std::nullopt;
    cookie.domain = host;
    cookie.path = defaultPath(url);
    for (std::size_t index = 1; index < parts.size(); ++index) {
        const auto attribute = parts[index];
        const auto split = attribute.find('=');
        const auto name = lowercased(trimmed(attribute.substr(0, split)));
        const auto value = split == std::string_view::npos ? std::string() : trimmed(attribute.substr(split + 1));
        if (name == "domain" && !value.empty()) {
            auto domain = lowercased(value);
            if (domain.front() == '.') domain.erase(0, 1);
            // A foreign domain drops the whole cookie, not just the attribute.
            if (!domainMatches(host, domain)) return std::nullopt;
            cookie.domain = "." + domain;
        } else if (name == "path" && !value.empty() && value.front() == '/') {
            cookie.path = value;
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "httponly") {
            cookie.httpOnly = true;
        }
    }
    return cookie;
}

}  // namespace

std::vector<platform::net::Cookie> cookiesSetBy(const platform::foundation::HTTPURLResponse& response) {
    std::vector<platform::net::Cookie> cookies;
    const auto host = response.url().host();
    // Without a host there is nothing to match a domain against, so no header is read.
    if (!host) return cookies;
    for (const auto& [name, value] : response.allHeaderFields()) {
        if (!platform::foundation::headerNamesEqual(name, "Set-Cookie")) continue;
        if (auto cookie = parse(value, response.url(), *host)) cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

}  // namespace corvessa
