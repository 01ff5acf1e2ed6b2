// The search layout of one object type: the columns a record search of that type shows.
//
// JSON: "objectType" and "searchColumns" required; a column needs "name", "label" and "field", and may
// have "format" (missing or null reads as absent, absent is left out). Unknown keys are ignored.
//
// Thread safety: value types.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <optional>
#include <string>
#include <vector>

namespace hestrand {

struct HESTRAND_EXPORT ObjectLayoutFieldMetadata {
    std::string name;
    std::string label;
    std::optional<std::string> format;
    std::string field;

    bool operator==(const ObjectLayoutFieldMetadata&) const = default;
};

struct HESTRAND_EXPORT ObjectLayoutInfo {
    std::string objectType;
    std::vector<ObjectLayoutFieldMetadata> searchColumns;

    bool operator==(const ObjectLayoutInfo&) const = default;
};

HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ObjectLayoutFieldMetadata& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ObjectLayoutFieldMetadata& value);
HESTRAND_EXPORT void to_json(platform::foundation::JSON& json, const ObjectLayoutInfo& value);
HESTRAND_EXPORT void from_json(const platform::foundation::JSON& json, ObjectLayoutInfo& value);

}  // namespace hestrand
