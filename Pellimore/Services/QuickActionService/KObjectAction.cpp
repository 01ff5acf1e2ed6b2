/*
 * Supplies the conversion pair that the JSON library finds by argument-dependent lookup.
 */
#include "Pellimore/Services/QuickActionService/KObjectAction.h"

#include "Platform/Foundation/JSON.h"

namespace pellimore {

using platform::foundation::JSON;

// Fields are assigned one by one, so when "type" is missing the throw leaves the other three
// already overwritten.
void from_json(const JSON& json, KObjectAction& action) {
    action.actionEnumOrId = platform::foundation::decodeOptional<std::string>(json, "actionEnumOrId");
    action.label = json.at("label").get<std::string>();
    action.name = json.at("name").get<std::string>();
    action.type = json.at("type").get<std::string>();
}

void to_json(JSON& json, const KObjectAction& action) {
    // Starting from a fresh object discards whatever `json` held before.
    json = JSON::object();
    platform::foundation::encodeOptional(json, "actionEnumOrId", action.actionEnumOrId);
    json["label"] = action.label;
    json["name"] = action.name;
    json["type"] = action.type;
}

}  // namespace pellimore
