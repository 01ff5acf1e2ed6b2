/*
 * Converts search layouts and their columns to and from JSON. The layout functions handle the
 * column list as a vector, which sends each column through the column overloads, so column order
 * is kept and one bad column fails the layout.
 */
#include "Hestrand/Classes/Models/ObjectLayoutInfo.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

void to_json(JSON& json, const ObjectLayoutFieldMetadata& value) {
    // A braced list of string and value pairs becomes a JSON object; the optional format is added
    // afterwards so that it can be left out.
    json = JSON{{"name", value.name}, {"label", value.label}, {"field", value.field}};
    platform::foundation::encodeOptional(json, "format", value.format);
}

void from_json(const JSON& json, ObjectLayoutFieldMetadata& value) {
    value.name = json.at("name").get<std::string>();
    value.label = json.at("label").get<std::string>();
    value.format = platform::foundation::decodeOptional<std::string>(json, "format");
    value.field = json.at("field").get<std::string>();
}

void to_json(JSON& json, const ObjectLayoutInfo& value) {
    json = JSON{{"objectType", value.objectType}, {"searchColumns", value.searchColumns}};
}

void from_json(const JSON& json, ObjectLayoutInfo& value) {
    value.objectType = json.at("objectType").get<std::string>();
    value.searchColumns = json.at("searchColumns").get<std::vector<ObjectLayoutFieldMetadata>>();
}

}  // namespace hestrand
