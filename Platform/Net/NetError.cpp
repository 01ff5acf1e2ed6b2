/*
 * Turns each error kind into its fixed text.
 */
#include "Platform/Net/NetError.h"

namespace platform::net {

std::string NetError::description() const {
    // Without a default case, compilers that check enum switches can warn when a new kind has no
    // text.
    switch (kind_) {
        case Kind::timeout: return "The request timed out.";
        case Kind::cannotConnect: return "Could not connect to the server.";
        case Kind::tls: return "A secure connection to the server could not be made.";
        case Kind::cancelled: return "The request was cancelled.";
        case Kind::invalidURL: return "The URL is not a valid http or https URL.";
        case Kind::invalidRequest: return "The request has a method or header that cannot be sent.";
        case Kind::tooManyRedirects: return "The request was redirected too many times.";
        case Kind::invalidTrustAnchor: return "The extra trust anchor is not a readable PEM certificate.";
        case Kind::responseTooLarge: return "Response too large: the server's answer is longer than allowed.";
        case Kind::other: return "The request failed.";
    }
    // Reached only if kind_ holds a value outside the enumerators, as a cast could make; it keeps
    // the function from ending without a result.
    return "The request failed.";
}

}  // namespace platform::net
