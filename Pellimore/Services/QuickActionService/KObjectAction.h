// One quick action of an object as the REST API lists it (the `All` answer is an array of these).
//
// JSON keys are the field names; `label`, `name` (the action's API name, "<object>.<action>") and
// `type` are required, an absent `actionEnumOrId` is left out when writing.
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace pellimore {

struct PELLIMORE_EXPORT KObjectAction {
    std::optional<std::string> actionEnumOrId;
    std::string label;
    std::string name;
    std::string type;

    bool operator==(const KObjectAction&) const = default;
};

// Throws nlohmann::json::exception when a required key is missing or a key has the wrong type.
PELLIMORE_EXPORT void from_json(const platform::foundation::JSON& json, KObjectAction& action);
PELLIMORE_EXPORT void to_json(platform::foundation::JSON& json, const KObjectAction& action);

}  // namespace pellimore
