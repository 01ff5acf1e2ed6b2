// Why the observability network client did not send a request, or what refused it.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Skelmira/Export.h"

#include <string>

namespace skelmira {

class SKELMIRA_EXPORT NetworkClientError : public platform::foundation::Error {
public:
    enum class Kind {
        authError,        // no credentials to send with; carries a message
        invalidRequest,   // the request has no method or URL, or a method the REST client cannot send
        redirectRefused,  // the server answered with a redirect, which the client does not follow
    };

    static NetworkClientError authError(std::string message) { return {Kind::authError, std::move(message)}; }
    static NetworkClientError invalidRequest() { return {Kind::invalidRequest, {}}; }
    static NetworkClientError redirectRefused() { return {Kind::redirectRefused, {}}; }

    Kind kind() const { return kind_; }
    // The text of an authError; empty for the other kinds.
    const std::string& message() const { return message_; }
    std::string description() const override;

    bool operator==(const NetworkClientError& other) const {
        return kind_ == other.kind_ && message_ == other.message_;
    }

private:
    NetworkClientError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace skelmira
