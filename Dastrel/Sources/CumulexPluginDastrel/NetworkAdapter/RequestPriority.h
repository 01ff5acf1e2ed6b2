// How urgently the result of a request from script should be handed back, coded as "high", "normal"
// or "background". It orders deliveries only; the request is sent alike.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace dastrel {

enum class RequestPriority { high, normal, background };

DASTREL_EXPORT std::string rawValue(RequestPriority priority);
DASTREL_EXPORT std::optional<RequestPriority> requestPriorityFromRawValue(const std::string& text);

// from_json throws nlohmann::json::exception for a value that is no text or names no priority.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, RequestPriority priority);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, RequestPriority& priority);

}  // namespace dastrel
