/*
 * Makes the provider's errors and words their descriptions. Each factory fills in only what its
 * kind carries: a status for httpStatus, an underlying error for transport. The constructor is
 * private, so callers cannot mix these up.
 */
#include "Outside/TessalineImplementation/NetworkProviderError.h"

namespace outside::tessalineimplementation {

NetworkProviderError NetworkProviderError::httpStatus(int statusCode) {
    return NetworkProviderError(Kind::httpStatus, statusCode, nullptr);
}

NetworkProviderError NetworkProviderError::transport(platform::foundation::ErrorPtr underlying) {
    return NetworkProviderError(Kind::transport, 0, std::move(underlying));
}

NetworkProviderError NetworkProviderError::notSignedIn() { return NetworkProviderError(Kind::notSignedIn, 0, nullptr); }

NetworkProviderError NetworkProviderError::invalidRequest() {
    return NetworkProviderError(Kind::invalidRequest, 0, nullptr);
}

std::string NetworkProviderError::description() const {
    switch (kind_) {
        case Kind::httpStatus: return "The server answered with HTTP status " + std::to_string(statusCode_) + ".";
        case Kind::transport:
            // A transport error may be made with a null underlying error; the text then reads "The
            // request failed: no answer."
            return "The request failed: " + (underlying_ ? underlying_->description() : std::string("no answer."));
        case Kind::notSignedIn: return "No signed-in user to send the request for.";
        case Kind::invalidRequest: return "The request cannot be sent.";
    }
    // Reached only if kind_ holds none of the enumerators.
    return "The request failed.";
}

}  // namespace outside::tessalineimplementation
