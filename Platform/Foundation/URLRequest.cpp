/*
 * Keeps a request's headers as a list that is searched without regard to letter case and answers
 * header lookups for responses the same way. Each lookup and change goes through findHeader, which
 * compares names with headerNamesEqual. In a request, setValue and addValue append an entry only
 * when no name matches, so a name has at most one entry there. A response keeps the list it was
 * given, duplicates included.
 */
#include "Platform/Foundation/URLRequest.h"

#include <algorithm>
#include <cctype>

namespace platform::foundation {

bool headerNamesEqual(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal takes only the start of `b` and would read past
    // its end if `b` were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 0x7F can
               // have, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

template <class Headers>
auto findHeader(Headers& headers, std::string_view name) {
    return std::find_if(headers.begin(), headers.end(),
                        [&](const auto& header) { return headerNamesEqual(header.first, name); });
}

}  // namespace

URLRequest::URLRequest(URL url, CachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url)), cachePolicy_(cachePolicy), timeoutInterval_(timeoutInterval) {}

void URLRequest::setHTTPMethod(std::string method) {
    std::transform(method.begin(), method.end(), method.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // An empty method falls back to GET, so httpMethod() is not empty after this call.
    method_ = method.empty() ? "GET" : std::move(method);
}

std::optional<std::string> URLRequest::value(std::string_view headerName) const {
    auto it = findHeader(headers_, headerName);
    if (it == headers_.end()) return std::nullopt;
    return it->second;
}

void URLRequest::setValue(std::optional<std::string> value, std::string_view headerName) {
    auto it = findHeader(headers_, headerName);
    if (!value) {
        if (it != headers_.end()) headers_.erase(it);
        return;
    }
    if (it != headers_.end()) {
        // Only the value changes; the entry keeps its place and the spelling of its first name.
        // Setting "accept" after "Accept" leaves "Accept".
        it->second = std::move(*value);
    } else {
        headers_.emplace_back(std::string(headerName), std::move(*value));
    }
}

void URLRequest::addValue(std::string_view value, std::string_view headerName) {
    auto it = findHeader(headers_, headerName);
    if (it == headers_.end()) {
        headers_.emplace_back(std::string(headerName), std::string(value));
    } else {
        // Adding "b" to a header that holds "a" gives "a, b" in the same entry.
        it->second += ", ";
        it->second += value;
    }
}

HTTPURLResponse::HTTPURLResponse(URL url, int statusCode, std::vector<std::pair<std::string, std::string>> headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

std::optional<std::string> HTTPURLResponse::value(std::string_view headerName) const {
    auto it = findHeader(headers_, headerName);
    if (it == headers_.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform::foundation
