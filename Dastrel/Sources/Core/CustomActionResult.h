// What an external action reports back to the worker's draft queue: success (only the key "type",
// "SUCCESS") or failure ("FAILURE" with an "error" holding "NETWORK_ERROR" or "CLIENT_ERROR" and a
// message).
//
// Thread safety: plain values.
#pragma once

#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace dastrel {

enum class CustomActionResultType { success, failure };
enum class CustomActionErrorType { networkError, clientError };

struct CustomActionError {
    CustomActionErrorType type = CustomActionErrorType::clientError;
    std::string message;

    bool operator==(const CustomActionError&) const = default;
};

struct CustomActionResult {
    CustomActionResultType type = CustomActionResultType::success;
    std::optional<CustomActionError> error;

    bool operator==(const CustomActionResult&) const = default;
};

std::string toRawValue(CustomActionResultType value);
std::optional<CustomActionResultType> customActionResultTypeFromRawValue(std::string_view text);
std::string toRawValue(CustomActionErrorType value);
std::optional<CustomActionErrorType> customActionErrorTypeFromRawValue(std::string_view text);

void to_json(platform::foundation::JSON& json, CustomActionResultType value);
void from_json(const platform::foundation::JSON& json, CustomActionResultType& value);
void to_json(platform::foundation::JSON& json, CustomActionErrorType value);
void from_json(const platform::foundation::JSON& json, CustomActionErrorType& value);
void to_json(platform::foundation::JSON& json, const CustomActionError& error);
void from_json(const platform::foundation::JSON& json, CustomActionError& error);
void to_json(platform::foundation::JSON& json, const CustomActionResult& result);
void from_json(const platform::foundation::JSON& json, CustomActionResult& result);

}  // namespace dastrel
