// Why the network adapter backing could not turn a request from script into a REST request.
//
// Descriptions: "Could not convert body to Data: " + the body (bodyToDataConversion), "Unsupported method"
// (optionsMethodUnsupported), "Unsafe request path" (unsafePath: not a path on the instance),
// "Unsafe header" (unsafeHeader: a header name or value, or the boundary, with CR or LF).
// `logDescription()` is the same text with a body's length in place of the body, for log lines.
//
// Thread safety: immutable once made.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT NetworkAdapterError : public platform::foundation::Error {
public:
    enum class Kind { bodyToDataConversion, optionsMethodUnsupported, unsafePath, unsafeHeader };

    static NetworkAdapterError bodyToDataConversion(std::string body);
    static NetworkAdapterError optionsMethodUnsupported() { return NetworkAdapterError(Kind::optionsMethodUnsupported); }
    static NetworkAdapterError unsafePath() { return NetworkAdapterError(Kind::unsafePath); }
    static NetworkAdapterError unsafeHeader() { return NetworkAdapterError(Kind::unsafeHeader); }

    Kind kind() const { return kind_; }
    // The body of bodyToDataConversion; empty for the other kinds.
    const std::string& body() const { return body_; }

    std::string description() const override;
    std::string logDescription() const;

private:
    explicit NetworkAdapterError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string body_;
};

}  // namespace gallowin
