// The errors of the HTTP client: why a request got no response.
//
// An HTTP response of any status is not an error; these are transport failures and refused requests.
// Each kind has one fixed English description; no URL, header, cookie or body ever appears in an error.
// `transportCode()` is libcurl's result code (0 when the failure did not come from libcurl), for
// diagnostics only. Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Net/Export.h"

#include <string>

namespace platform::net {

class PLATFORM_NET_EXPORT NetError : public foundation::Error {
public:
    enum class Kind {
        timeout,             // the request did not finish within its time-out
        cannotConnect,       // no connection: host unknown, connection refused or unreachable
        tls,                 // the secure connection failed: untrusted or wrong certificate, handshake error
        cancelled,           // the task was cancelled, or its session was destroyed
        invalidURL,          // not an http or https URL with a host (also a redirect to such a URL)
        invalidRequest,      // a method or header that cannot be sent (control characters, bad name)
        tooManyRedirects,    // more redirects than the session configuration allows
        invalidTrustAnchor,  // the configured extra trust anchor is not a readable PEM certificate
        responseTooLarge,    // the response body, decoded, is longer than the session configuration allows
        other,               // any other transport failure (connection lost, malformed response, ...)
    };

    explicit NetError(Kind kind, int transportCode = 0) : kind_(kind), transportCode_(transportCode) {}

    Kind kind() const { return kind_; }
    int transportCode() const { return transportCode_; }
    std::string description() const override;

private:
    Kind kind_;
    int transportCode_;
};

}  // namespace platform::net
