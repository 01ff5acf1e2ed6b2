// Scheduling priority of one adapter call on the shared adapter queue; coded as its raw text
// ("high", "normal", "background").
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <string_view>

namespace dastrel {

enum class AdapterRequestPriority { high, normal, background };

DASTREL_EXPORT std::string toRawValue(AdapterRequestPriority priority);
// Nothing for a text that is none of the raw values.
DASTREL_EXPORT std::optional<AdapterRequestPriority> adapterRequestPriorityFromRawValue(std::string_view text);

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, AdapterRequestPriority priority);
// Throws nlohmann::json::exception for anything but one of the raw texts.
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, AdapterRequestPriority& priority);

}  // namespace dastrel
