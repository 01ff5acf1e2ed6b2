/*
 * Converts an object description to and from JSON through the free functions that nlohmann::json
 * finds by argument-dependent lookup.
 */
#include "Hestrand/Classes/Models/KObject.h"

#include "Platform/Foundation/JSON.h"

namespace hestrand {

using platform::foundation::JSON;

void to_json(JSON& json, const KObject& value) {
    json = JSON::object();
    json["name"] = value.name;
    platform::foundation::encodeOptional(json, "keyPrefix", value.keyPrefix);
    json["label"] = value.label;
    json["labelPlural"] = value.labelPlural;
    json["createable"] = value.createable;
}

void from_json(const JSON& json, KObject& value) {
    // Required members go through at(), which throws when the key is missing; members assigned
    // before the throw keep their new values.
    value.name = json.at("name").get<std::string>();
    value.keyPrefix = platform::foundation::decodeOptional<std::string>(json, "keyPrefix");
    value.label = json.at("label").get<std::string>();
    value.labelPlural = json.at("labelPlural").get<std::string>();
    value.createable = json.at("createable").get<bool>();
}

}  // namespace hestrand
