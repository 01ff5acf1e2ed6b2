// Display info of one primed object type: API name, plural label, icon URL, colour, whether records
// may be created, and the columns of its record search. The progress entries carry it to the offline
// screens; the record-name lookup takes its fields from the search layout.
//
// JSON: "apiName", "iconURL", "color", "labelPlural" (strings) and "createable" (Boolean) are required;
// "layOutInfo" (a search layout) is optional, read as absent when null and left out when absent.
//
// Thread safety: a value type.
#pragma once

#include "Hestrand/Classes/Models/ObjectLayoutInfo.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Export.h"

#include <optional>
#include <string>

namespace quintarel {

struct QUINTAREL_EXPORT ObjectTypeInfo {
    std::string apiName;
    std::string iconURL;
    std::string color;
    std::string labelPlural;
    std::optional<hestrand::ObjectLayoutInfo> layOutInfo;
    bool createable = false;

    bool operator==(const ObjectTypeInfo&) const = default;
};

QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const ObjectTypeInfo& value);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, ObjectTypeInfo& value);

}  // namespace quintarel
