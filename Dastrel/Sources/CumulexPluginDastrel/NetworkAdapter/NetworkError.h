// The failure of one request from script: whether it timed out, and an optional message.
//
// Coded as {"type": "timeout" | "unspecified", "message"?}.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace dastrel {

enum class NetworkErrorType { timeout, unspecified };

DASTREL_EXPORT std::string rawValue(NetworkErrorType type);

class DASTREL_EXPORT NetworkError : public platform::foundation::Error {
public:
    NetworkError() = default;
    NetworkError(NetworkErrorType type, std::optional<std::string> message) : type(type), message(std::move(message)) {}

    // The type's raw value, then the message when there is one.
    std::string description() const override;

    bool operator==(const NetworkError& other) const { return type == other.type && message == other.message; }

    NetworkErrorType type = NetworkErrorType::unspecified;
    std::optional<std::string> message;
};

// from_json throws nlohmann::json::exception for an unknown type or a member of the wrong kind.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, NetworkErrorType type);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, NetworkErrorType& type);
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const NetworkError& error);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, NetworkError& error);

}  // namespace dastrel
