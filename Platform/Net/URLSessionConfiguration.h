// How a URLSession behaves: time-out, redirects, the largest body it takes and the extra certificate it
// trusts.
//
// TLS peer and host-name verification are always on; the system's trusted authorities are always
// trusted. An extra trust anchor (for the local test or platform server) is trusted in addition to them,
// never instead. Thread safety: a value type; a session keeps its own copy.
#pragma once

#include "Platform/Net/Export.h"

#include <cstddef>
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

    // The most bytes a response body may hold once decoded (a gzip body counts as what it inflates to). A
    // response that declares a longer body, or whose body grows past the limit, fails the task with NetError
    // responseTooLarge as soon as that shows; no more of it is read or kept. The default fits the largest
    // answer the system reads (a priming or record page, a module, a runtime resource) many times over.
    static constexpr std::size_t kDefaultMaximumResponseBodyBytes = std::size_t(32) << 20;
    std::size_t maximumResponseBodyBytes = kDefaultMaximumResponseBodyBytes;

    // Extra certificate authorities in PEM form, given as text or as a file (both may be set).
    std::optional<std::string> extraTrustAnchorPEM;
    std::optional<std::filesystem::path> extraTrustAnchorFile;
};

}  // namespace platform::net
