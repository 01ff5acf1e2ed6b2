// What an external action reports back to the worker's draft queue: success (only the key "type",
// "SUCCESS") or failure ("FAILURE" with an "error" holding "NETWORK_ERROR" or "CLIENT_ERROR" and a
// message).
//
// Thread safety: plain values.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace dastrel {

// Enumerator names are not the wire text; that comes from toRawValue().
enum class CustomActionResultType { success, failure };
enum class CustomActionErrorType { networkError, clientError };

struct DASTREL_EXPORT CustomActionError {
    // An error whose type is never set counts as a client error.
    CustomActionErrorType type = CustomActionErrorType::clientError;
    std::string message;

    bool operator==(const CustomActionError&) const = default;
};

// Default construction gives a success without an error. The two fields are independent, so code
// that reports a failure has to set both.
struct DASTREL_EXPORT CustomActionResult {
    CustomActionResultType type = CustomActionResultType::success;
    std::optional<CustomActionError> error;

    // Compares the error too, including its message text, so two failures of the same type with
    // different messages are unequal.
    bool operator==(const CustomActionResult&) const = default;
};

DASTREL_EXPORT std::string toRawValue(CustomActionResultType value);
// The result is optional, so callers must handle text that matches no known value.
DASTREL_EXPORT std::optional<CustomActionResultType> customActionResultTypeFromRawValue(std::string_view text);
DASTREL_EXPORT std::string toRawValue(CustomActionErrorType value);
DASTREL_EXPORT std::optional<CustomActionErrorType> customActionErrorTypeFromRawValue(std::string_view text);

// These overloads must be visible wherever the enums are converted. Without them the JSON library
// falls back to its built-in enum conversion and writes the underlying integer instead of the
// text.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, CustomActionResultType value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, CustomActionResultType& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, CustomActionErrorType value);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, CustomActionErrorType& value);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const CustomActionError& error);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, CustomActionError& error);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const CustomActionResult& result);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, CustomActionResult& result);

}  // namespace dastrel
