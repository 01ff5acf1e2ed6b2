/*
 * Compares scheme and host as exact text, and refuses a URL that lacks either one before the https
 * test is reached.
 */
#include "Corvessa/Bootstrap/DownloadURLPolicy.h"

namespace corvessa {

bool DownloadURLPolicy::permits(const platform::foundation::URL& url) const {
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (!scheme || !host) return false;
    if (*scheme == "https") return true;
    return allowsLoopbackHTTP && *scheme == "http" && (*host == "127.0.0.1" || *host == "::1" || *host == "localhost");
}

}  // namespace corvessa
