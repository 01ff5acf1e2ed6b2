/*
 * Looks up, prints and codes the manifest's endpoint maps. rawValue ties each id to its key in the
 * uris map, and one template serves both JSON types so that their members cannot drift apart.
 */
#include "Corvessa/Bootstrap/EndpointConfiguration.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

namespace {

std::string joined(const std::map<std::string, std::string>& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        // The separator goes before every entry but the first, so a=1 and b=2 give "a:1|b:2".
        if (!text.empty()) text += "|";
        text += key + ":" + value;
    }
    return text;
}

}  // namespace

// The text must equal the key used in the manifest's JSON; a new id needs its own case here, or
// uri() would search under an empty key.
std::string rawValue(EndpointConfiguration::EndpointID id) {
    switch (id) {
        case EndpointConfiguration::EndpointID::mapping: return "mapping";
    }
    return {};
}

std::optional<std::string> EndpointConfiguration::uri(EndpointID id) const {
    auto it = uris.find(rawValue(id));
    if (it == uris.end()) return std::nullopt;
    return it->second;
}

std::string EndpointConfiguration::description() const {
    return joined(uris) + "\n" + (modifiers ? joined(*modifiers) : std::string());
}

namespace {

// The insertion order matters for OrderedJSON, which keeps it, so "uris" has to be set before
// "modifiers".
template <class Object>
Object encoded(const EndpointConfiguration& configuration) {
    Object json{{"uris", configuration.uris}};
    platform::foundation::encodeOptional(json, "modifiers", configuration.modifiers);
    return json;
}

}  // namespace

void to_json(JSON& json, const EndpointConfiguration& configuration) { json = encoded<JSON>(configuration); }

void to_json(platform::foundation::OrderedJSON& json, const EndpointConfiguration& configuration) {
    json = encoded<platform::foundation::OrderedJSON>(configuration);
}

void from_json(const JSON& json, EndpointConfiguration& configuration) {
    // Maps must be JSON objects (the library would also read arrays of pairs).
    auto modifiers = json.find("modifiers");
    // Absent and null modifiers both pass, while a missing "uris" makes at() throw. The check
    // comes before the first assignment, so a wrongly shaped map leaves the configuration
    // untouched.
    if (!json.at("uris").is_object() || (modifiers != json.end() && !modifiers->is_null() && !modifiers->is_object())) {
        throw JSON::type_error::create(302, "endpoint maps must be objects", &json);
    }
    configuration.uris = json.at("uris").get<std::map<std::string, std::string>>();
    configuration.modifiers =
        platform::foundation::decodeOptional<std::map<std::string, std::string>>(json, "modifiers");
}

}  // namespace corvessa
