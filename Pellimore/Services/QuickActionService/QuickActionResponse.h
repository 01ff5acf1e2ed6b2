// One row of the `MasterLayout` query answer: a platform action of the record layout.
//
// JSON keys: "ApiName", "Label", "Type" (required), "IconUrl", "PrimaryColor", "Subtype", "IconWidth",
// "IconHeight" (optional; missing or null is absent). Other keys of a row are ignored.
//
// Thread safety: a value type.
#pragma once

#include "Pellimore/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellimore {

struct PELLIMORE_EXPORT QuickActionResponse {
    std::string name;
    std::string label;
    std::string type;
    std::optional<std::string> iconURL;
    std::optional<std::string> primaryColor;
    std::optional<std::string> subType;
    std::optional<std::int64_t> iconWidth;
    std::optional<std::int64_t> iconHeight;

    bool operator==(const QuickActionResponse&) const = default;
};

// Throws nlohmann::json::exception when a required key is missing or a key has the wrong type.
PELLIMORE_EXPORT void from_json(const platform::foundation::JSON& json, QuickActionResponse& row);
PELLIMORE_EXPORT void to_json(platform::foundation::JSON& json, const QuickActionResponse& row);

}  // namespace pellimore
