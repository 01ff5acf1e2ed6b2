// Why a REST request did not succeed.
//
// Kinds and their numeric `code()`:
// - httpStatus: the server answered with a status outside 2xx (redirects are not followed, so a 3xx is
//   one too). code() is the status; urlResponse() and responseData() hold the answer.
// - transport: no answer (connection, TLS, time-out, cancellation). code() is
//   kTransportFailureCode; underlyingError() is the network layer's error.
// - notSignedIn: an instance-relative path while nobody is signed in, or the account has no instance
//   URL. code() is kNotSignedInCode.
// - invalidRequest: the path and parameters form no http/https URL. code() is kInvalidRequestCode.
// The description is fixed per kind (with the status for httpStatus); it never holds a URL, header,
// token or body.
//
// Thread safety: immutable once made.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URLRequest.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT RestClientError : public platform::foundation::Error {
public:
    enum class Kind { httpStatus, transport, notSignedIn, invalidRequest };

    static constexpr int kTransportFailureCode = -1;
    static constexpr int kNotSignedInCode = -2;
    static constexpr int kInvalidRequestCode = -3;

    static RestClientError httpStatus(platform::foundation::HTTPURLResponse response, platform::foundation::Data data);
    static RestClientError transport(platform::foundation::ErrorPtr underlying);
    static RestClientError notSignedIn();
    static RestClientError invalidRequest();

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    // The network layer's error for transport failures; null otherwise.
    const platform::foundation::ErrorPtr& underlyingError() const { return underlying_; }
    const std::optional<platform::foundation::HTTPURLResponse>& urlResponse() const { return response_; }
    const std::optional<platform::foundation::Data>& responseData() const { return data_; }

    std::string description() const override;

    // One element of the platform's error list: its members, all texts ("message", "errorCode").
    using ErrorListEntry = std::map<std::string, std::string>;
    static constexpr const char* kErrorListKey = "error";
    // The error's user info. For httpStatus, kErrorListKey holds the answer's error list when the body is a
    // JSON array of objects whose members are all texts; otherwise, and for the other kinds, it is empty.
    const std::map<std::string, std::vector<ErrorListEntry>>& userInfo() const { return userInfo_; }

private:
    RestClientError(Kind kind, int code) : kind_(kind), code_(code) {}

    Kind kind_;
    int code_;
    platform::foundation::ErrorPtr underlying_;
    std::optional<platform::foundation::HTTPURLResponse> response_;
    std::optional<platform::foundation::Data> data_;
    std::map<std::string, std::vector<ErrorListEntry>> userInfo_;
};

}  // namespace outside::quorvanesdk
