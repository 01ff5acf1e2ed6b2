#include "Outside/QuorvaneSDK/RestClientError.h"

#include <utility>

namespace outside::quorvanesdk {

RestClientError RestClientError::httpStatus(platform::foundation::HTTPURLResponse response,
                                            platform::foundation::Data data) {
    RestClientError error(Kind::httpStatus, response.statusCode());
    error.response_ = std::move(response);
    error.data_ = std::move(data);
    return error;
}

RestClientError RestClientError::transport(platform::foundation::ErrorPtr underlying) {
    RestClientError error(Kind::transport, kTransportFailureCode);
    error.underlying_ = std::move(underlying);
    return error;
}

RestClientError RestClientError::notSignedIn() { return RestClientError(Kind::notSignedIn, kNotSignedInCode); }

RestClientError RestClientError::invalidRequest() { return RestClientError(Kind::invalidRequest, kInvalidRequestCode); }

std::string RestClientError::description() const {
    switch (kind_) {
        case Kind::httpStatus: return "The server answered with HTTP status " + std::to_string(code_) + ".";
        case Kind::transport:
            return "The request failed: " + (underlying_ ? underlying_->description() : std::string("no answer."));
        case Kind::notSignedIn: return "No signed-in user with an instance URL.";
        case Kind::invalidRequest: return "The request does not form a valid URL.";
    }
    return "The request failed.";
}

}  // namespace outside::quorvanesdk
