// Why the local static-resource server could not start, or why it could not serve a resource.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT StaticResourceServerError : public platform::foundation::Error {
public:
    enum class Code {
        unknown,                    // described by its text
        sslCredentialsUnavailable,  // the TLS identity or its certificate cannot be loaded
        providerTimedOut,           // the resource provider did not answer in time
    };

    static StaticResourceServerError unknown(std::string text) { return {Code::unknown, std::move(text)}; }
    static StaticResourceServerError sslCredentialsUnavailable() { return {Code::sslCredentialsUnavailable, {}}; }
    static StaticResourceServerError providerTimedOut() { return {Code::providerTimedOut, {}}; }

    Code code() const { return code_; }
    // The text of `unknown`; a fixed sentence for the other cases.
    std::string description() const override;

private:
    StaticResourceServerError(Code code, std::string text) : code_(code), text_(std::move(text)) {}

    Code code_;
    std::string text_;
};

}  // namespace corvessa
