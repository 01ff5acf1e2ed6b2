/*
 * Decides whether a URL's host is trusted, by domain suffix or by exact match with a host from the
 * user's credentials. Both lists are built in the constructor in lower case, and the tested host
 * is lowered too, so letter case never matters.
 */
#include "Orvessel/Classes/TrustedHosts.h"

#include "Outside/QuorvaneSDK/QVOAuthCredentials.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace orvessel {

using platform::foundation::URL;
using platform::foundation::URLComponents;

namespace {

std::string lowercased(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The host of a URL text; a bare domain without a scheme has none.
std::optional<std::string> hostOf(const std::string& text) {
    auto components = URLComponents::fromString(text);
    if (!components || !components->host || components->host->empty()) return std::nullopt;
    return lowercased(*components->host);
}

}  // namespace

TrustedHosts::TrustedHosts(const std::vector<std::string>& domainSuffixes,
                           const outside::quorvanesdk::QVOAuthCredentials* credentials) {
    for (const auto& suffix : domainSuffixes) {
        // Either of these would be stored as "." and match any longer name ending in a dot.
        if (suffix.empty() || suffix == ".") continue;
        // The leading dot makes matches begin at a label boundary: "Icons.test" becomes
        // ".icons.test", which "myicons.test" does not end with.
        suffixes_.push_back(lowercased(suffix.front() == '.' ? suffix : "." + suffix));
    }
    // Without credentials only the suffixes count.
    if (!credentials) return;
    std::vector<std::string> texts;
    if (credentials->apiUrl()) texts.push_back(credentials->apiUrl()->absoluteString());
    if (credentials->instanceUrl()) texts.push_back(credentials->instanceUrl()->absoluteString());
    if (credentials->vxDomain()) texts.push_back(*credentials->vxDomain());
    if (credentials->velmoraDomain()) texts.push_back(*credentials->velmoraDomain());
    if (credentials->contentDomain()) texts.push_back(*credentials->contentDomain());
    if (credentials->communityUrl()) texts.push_back(credentials->communityUrl()->absoluteString());
    for (const auto& text : texts) {
        if (auto host = hostOf(text)) userHosts_.insert(std::move(*host));
    }
}

bool TrustedHosts::isTrusted(const URL& url) const {
    auto host = url.host();
    if (!host) return false;
    std::string name = lowercased(*host);
    for (const auto& suffix : suffixes_) {
        // The size test keeps the subtraction from wrapping. With ".icons.test" (11 characters),
        // "a.icons.test" (12) matches from index 1, while "icons.test" (10) does not.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return userHosts_.count(name) > 0;
}

}  // namespace orvessel
