// The failure of priming: a code, a human-readable message and the record ids concerned.
//
// Decodes (never encodes) from {"code", "message", "ids"}, all three required. A code text outside the
// known ones decodes as `unknown`, while `errorCodeFromRawValue` refuses it.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace dastrel {

class DASTREL_EXPORT PrimingError : public platform::foundation::Error {
public:
    enum class ErrorCode { notFound, preconditionError, serviceUnavailable, canceled, unknown };

    PrimingError() = default;
    PrimingError(ErrorCode code, std::string message, std::vector<std::string> ids = {})
        : code(code), message(std::move(message)), ids(std::move(ids)) {}

    // The message.
    std::string description() const override;

    bool operator==(const PrimingError& other) const {
        return code == other.code && message == other.message && ids == other.ids;
    }

    ErrorCode code = ErrorCode::unknown;
    std::string message;
    std::vector<std::string> ids;
};

// "not-found", "precondition-error", "service-unavailable", "canceled", "unknown".
DASTREL_EXPORT std::string rawValue(PrimingError::ErrorCode code);
// The code whose raw value is `text`; nothing for any other text.
DASTREL_EXPORT std::optional<PrimingError::ErrorCode> errorCodeFromRawValue(const std::string& text);

// Throws nlohmann::json::exception when a key is missing or of the wrong kind.
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, PrimingError::ErrorCode& code);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, PrimingError& error);

}  // namespace dastrel
