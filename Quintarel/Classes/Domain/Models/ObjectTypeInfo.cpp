/*
 * Converts an object type's display info to and from JSON, leaving the nested search layout to its
 * own type's conversion.
 */
#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

void to_json(platform::foundation::JSON& json, const ObjectTypeInfo& value) {
    json = platform::foundation::JSON{{"apiName", value.apiName},       {"iconURL", value.iconURL},
                                      {"color", value.color},           {"labelPlural", value.labelPlural},
                                      {"createable", value.createable}};
    // Added after the object is built, because an absent layout must leave no key, which the
    // initialiser list above cannot express.
    platform::foundation::encodeOptional(json, "layOutInfo", value.layOutInfo);
}

void from_json(const platform::foundation::JSON& json, ObjectTypeInfo& value) {
    value.apiName = json.at("apiName").get<std::string>();
    value.iconURL = json.at("iconURL").get<std::string>();
    value.color = json.at("color").get<std::string>();
    value.labelPlural = json.at("labelPlural").get<std::string>();
    // Unlike the at() lookups around it, this accepts a missing key.
    value.layOutInfo = platform::foundation::decodeOptional<hestrand::ObjectLayoutInfo>(json, "layOutInfo");
    value.createable = json.at("createable").get<bool>();
}

}  // namespace quintarel
