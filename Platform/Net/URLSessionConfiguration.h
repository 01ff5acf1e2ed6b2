// How a URLSession behaves: time-out, redirects and the extra certificate it trusts.
//
// TLS peer and host-name verification are always on; the system's trusted authorities are always
// trusted. An extra trust anchor (for the local test or platform server) is trusted in addition to them,
// never instead. Thread safety: a value type; a session keeps its own copy.
#pragma once

#include "Platform/Net/Export.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform::net {

struct PLATFORM_NET_EXPORT URLSessionConfiguration {
    // Seconds a request may take from start to its last byte. A task uses the smaller of this and its
    // request's `timeoutInterval`; zero or less on either side means no limit from that side.
    double timeoutIntervalForRequest = 60.0;

    // Redirects (3xx with Location) are answers the caller sees unless this is set; when set, up to
    // `maximumRedirects` are followed and one more fails the task with NetError tooManyRedirects.
    bool followRedirects = false;
    int maximumRedirects = 10;

    // Extra certificate authorities in PEM form, given as text or as a file (both may be set).
    std::optional<std::string> extraTrustAnchorPEM;
    std::optional<std::filesystem::path> extraTrustAnchorFile;
};

}  // namespace platform::net
