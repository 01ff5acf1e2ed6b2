#include "Platform/UI/ImageCookies.h"

#include "Platform/Net/Cookie.h"

#include <algorithm>
#include <cctype>

namespace platform::ui {

namespace {

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The uptime `maxAge` from now; a negative age is already past, a very long one is capped at about 30
// years so that the sum stays in range.
dispatch::Duration deadline(Seconds maxAge) {
    const auto age = std::clamp(maxAge, Seconds(-1), Seconds(1e9));
    return dispatch::currentClock().uptime() + std::chrono::duration_cast<dispatch::Duration>(age);
}

}  // namespace

void ImageCookies::set(std::string host, std::string name, std::string value, Seconds maxAge) {
    if (host.empty() || !net::isValidCookieName(name) || !net::isValidCookieValue(value)) return;
    std::lock_guard lock(mutex_);
    cookies_[{lowercase(std::move(host)), std::move(name)}] = Stored{std::move(value), deadline(maxAge)};
}

void ImageCookies::clear() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

std::optional<std::string> ImageCookies::header(const foundation::URL& url, RemoteImageOptions options) const {
    // The URL's parts are parsed from its text on each ask: only a load that asks for cookies reads them.
    if (!options.sendsStoredCookies || url.scheme() != "https") return std::nullopt;
    const auto host = url.host();
    if (!host) return std::nullopt;
    const auto now = dispatch::currentClock().uptime();
    std::string line;
    std::lock_guard lock(mutex_);
    for (auto it = cookies_.lower_bound({*host, ""}); it != cookies_.end() && it->first.first == *host; ++it) {
        if (it->second.expiresAt <= now) continue;
        if (!line.empty()) line += "; ";
        line += it->first.second + "=" + it->second.value;
    }
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace platform::ui
