/*
 * Pairs priming error codes with their texts and decodes a priming error from JSON. One table
 * serves both directions, and the error's code member is read through the code decoder defined
 * here.
 */
#include "Dastrel/Sources/Priming/PrimingError.h"

#include "Platform/Foundation/JSON.h"

#include <array>
#include <utility>

namespace dastrel {

namespace {

// The count must match the pairs listed: an element left unfilled would hold a null text, which
// errorCodeFromRawValue would then compare with.
constexpr std::array<std::pair<PrimingError::ErrorCode, const char*>, 5> kErrorCodeRawValues{{
    {PrimingError::ErrorCode::notFound, "not-found"},
    {PrimingError::ErrorCode::preconditionError, "precondition-error"},
    {PrimingError::ErrorCode::serviceUnavailable, "service-unavailable"},
    {PrimingError::ErrorCode::canceled, "canceled"},
    {PrimingError::ErrorCode::unknown, "unknown"},
}};

}  // namespace

std::string PrimingError::description() const { return message; }

std::string rawValue(PrimingError::ErrorCode code) {
    for (const auto& [candidate, text] : kErrorCodeRawValues) {
        if (candidate == code) return text;
    }
    return "unknown";
}

std::optional<PrimingError::ErrorCode> errorCodeFromRawValue(const std::string& text) {
    for (const auto& [code, candidate] : kErrorCodeRawValues) {
        if (text == candidate) return code;
    }
    return std::nullopt;
}

void from_json(const platform::foundation::JSON& json, PrimingError::ErrorCode& code) {
    // The fallback covers unfamiliar texts, not other kinds of value: "timeout" becomes unknown,
    // while the number 7 makes get throw.
    code = errorCodeFromRawValue(json.get<std::string>()).value_or(PrimingError::ErrorCode::unknown);
}

void from_json(const platform::foundation::JSON& json, PrimingError& error) {
    // Members are assigned one by one, so if a later one throws, the earlier ones have already
    // been replaced.
    error.code = json.at("code").get<PrimingError::ErrorCode>();
    error.message = json.at("message").get<std::string>();
    error.ids = json.at("ids").get<std::vector<std::string>>();
}

}  // namespace dastrel
