// The page reference of a standard quick action as JSON writes it: type "standard__quickAction", the
// action name under "attributes" ("actionName") and the record under "state" ("recordId",
// "objectApiName"). All three keys are required when reading.
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <string>

namespace pellimore {

struct PELLIMORE_EXPORT QuickActionPageRef {
    std::string type;
    std::map<std::string, std::string> attributes;
    std::map<std::string, std::string> state;

    bool operator==(const QuickActionPageRef&) const = default;
};

// Throws nlohmann::json::exception when a key is missing or is not of its type (maps of strings).
PELLIMORE_EXPORT void from_json(const platform::foundation::JSON& json, QuickActionPageRef& pageRef);
PELLIMORE_EXPORT void to_json(platform::foundation::JSON& json, const QuickActionPageRef& pageRef);

}  // namespace pellimore
