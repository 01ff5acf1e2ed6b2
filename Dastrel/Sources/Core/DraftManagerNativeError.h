// The failures the draft managers report: a promise value that does not decode, a rejected promise
// (with the rejection as text or a fixed message), and other failures with a fixed message.
// `errorEncodingRequest` is reserved and never produced.
//
// Thread safety: an immutable value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace dastrel {

class DASTREL_EXPORT DraftManagerNativeError : public platform::foundation::Error {
public:
    enum class Code { decodingPromiseError, errorEncodingRequest, promiseRejection, unknownError };

    static DraftManagerNativeError decodingPromiseError(std::string decodingError);
    static DraftManagerNativeError errorEncodingRequest(std::string error);
    static DraftManagerNativeError promiseRejection(std::string reason);
    static DraftManagerNativeError unknownError(std::string message);

    Code code() const { return code_; }
    // The decoding error's text, the rejection text or the fixed message.
    const std::string& payload() const { return payload_; }

    // The case name followed by the payload, e.g. "promiseRejection: boom".
    std::string description() const override;

    bool operator==(const DraftManagerNativeError& other) const {
        return code_ == other.code_ && payload_ == other.payload_;
    }

private:
    DraftManagerNativeError(Code code, std::string payload) : code_(code), payload_(std::move(payload)) {}

    Code code_;
    std::string payload_;
};

}  // namespace dastrel
