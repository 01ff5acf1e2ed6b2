// Why the host's network provider delivered no answer body.
//
// Kinds: httpStatus (the server answered with status 400 or more; `statusCode()` is that status),
// transport (no answer: connection, TLS, time-out; `underlyingError()` says which), notSignedIn (an
// instance-relative URL while nobody is signed in), invalidRequest (the request forms no URL the client
// can send). `statusCode()` is 0 for the kinds other than httpStatus, and is also the error's code. The
// description is fixed per kind (with the status) and never holds a URL, header, token or body.
//
// Thread safety: immutable once made.
#pragma once

#include "Outside/TessalineImplementation/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ErrorCode.h"

#include <string>
#include <utility>

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT NetworkProviderError : public platform::foundation::Error,
                                                                     public platform::foundation::CodedError {
public:
    enum class Kind { httpStatus, transport, notSignedIn, invalidRequest };

    static NetworkProviderError httpStatus(int statusCode);
    static NetworkProviderError transport(platform::foundation::ErrorPtr underlying);
    static NetworkProviderError notSignedIn();
    static NetworkProviderError invalidRequest();

    Kind kind() const { return kind_; }
    int statusCode() const { return statusCode_; }
    const platform::foundation::ErrorPtr& underlyingError() const { return underlying_; }
    std::string description() const override;
    int errorCode() const override { return statusCode_; }

private:
    NetworkProviderError(Kind kind, int statusCode, platform::foundation::ErrorPtr underlying)
        : kind_(kind), statusCode_(statusCode), underlying_(std::move(underlying)) {}

    Kind kind_;
    int statusCode_;
    platform::foundation::ErrorPtr underlying_;
};

}  // namespace outside::tessalineimplementation
