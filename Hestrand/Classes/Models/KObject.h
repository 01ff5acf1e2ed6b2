// One object description of the platform: API name, key prefix of its record ids, labels and whether
// the user may create records of it. JSON: "name", "label", "labelPlural", "createable" required;
// "keyPrefix" optional (missing or null gives none, none is left out when encoding).
//
// Thread safety: a value type.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>

namespace hestrand {

struct HESTRAND_EXPORT KObject {
    std::string name;
    std::optional<std::string> keyPrefix;
    std::string label;
    std::string labelPlural;
    bool createable = false;

    bool operator==(const KObject&) const = default;
};

HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const KObject& value);
// Throws nlohmann::json::exception for a missing required member or a member of the wrong type.
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, KObject& value);

}  // namespace hestrand
