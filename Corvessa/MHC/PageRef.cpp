#include "Corvessa/MHC/PageRef.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

void to_json(JSON& json, const PageRef& pageRef) {
    json = JSON::object();
    json["type"] = pageRef.type;
    json["attributes"] = pageRef.attributes;
    json["state"] = pageRef.state;
}

void from_json(const JSON& json, PageRef& pageRef) {
    pageRef.type = json.at("type").get<std::string>();
    pageRef.attributes = json.at("attributes").get<std::map<std::string, std::string>>();
    pageRef.state = json.at("state").get<std::map<std::string, std::string>>();
}

}  // namespace corvessa
