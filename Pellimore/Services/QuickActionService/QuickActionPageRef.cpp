/*
 * Converts the page reference to and from JSON, with string maps for attributes and state.
 */
#include "Pellimore/Services/QuickActionService/QuickActionPageRef.h"

#include "Platform/Foundation/JSON.h"

namespace pellimore {

using platform::foundation::JSON;

void from_json(const JSON& json, QuickActionPageRef& pageRef) {
    pageRef.type = json.at("type").get<std::string>();
    // One value that is not text fails the whole read: {"recordId": 5} throws instead of losing
    // that entry.
    pageRef.attributes = json.at("attributes").get<std::map<std::string, std::string>>();
    pageRef.state = json.at("state").get<std::map<std::string, std::string>>();
}

void to_json(JSON& json, const QuickActionPageRef& pageRef) {
    json = JSON::object();
    json["type"] = pageRef.type;
    json["attributes"] = pageRef.attributes;
    json["state"] = pageRef.state;
}

}  // namespace pellimore
