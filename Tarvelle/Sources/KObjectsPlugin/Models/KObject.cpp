/*
 * Converts object types between their value form, JSON and log text, and hashes them.
 * KObjectResponse::decode parses a body and reads its list through from_json, so one bad element
 * fails the whole answer.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Models/KObject.h"

#include "Platform/Foundation/JSON.h"

namespace tarvelle {

std::string KObject::description() const {
    return "KObject(name: \"" + name + "\", label: \"" + label + "\", labelPlural: \"" + labelPlural +
           "\", layoutable: " + (layoutable ? "true" : "false") + ", mruEnabled: " + (mruEnabled ? "true" : "false") +
           ")";
}

void to_json(platform::foundation::JSON& json, const KObject& kobject) {
    json = {{"name", kobject.name},
            {"label", kobject.label},
            {"labelPlural", kobject.labelPlural},
            {"layoutable", kobject.layoutable},
            {"mruEnabled", kobject.mruEnabled}};
}

// Fields are assigned one by one, so when a later key throws, the earlier ones have already been
// overwritten in the target.
void from_json(const platform::foundation::JSON& json, KObject& kobject) {
    kobject.name = json.at("name").get<std::string>();
    kobject.label = json.at("label").get<std::string>();
    kobject.labelPlural = json.at("labelPlural").get<std::string>();
    kobject.layoutable = json.at("layoutable").get<bool>();
    kobject.mruEnabled = json.at("mruEnabled").get<bool>();
}

KObjectResponse KObjectResponse::decode(const std::string& body) {
    const auto json = platform::foundation::parseJSONOrThrow(body);
    return KObjectResponse{json.at("kobjects").get<std::vector<KObject>>()};
}

}  // namespace tarvelle

// Covers the same five fields as the defaulted equality, so equal values hash alike; a field added
// to the struct should be added here too.
std::size_t std::hash<tarvelle::KObject>::operator()(const tarvelle::KObject& kobject) const noexcept {
    std::size_t seed = 0;
    // The shifted seed makes the result depend on order, so swapping label and labelPlural
    // normally changes the hash.
    const auto combine = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    combine(std::hash<std::string>{}(kobject.name));
    combine(std::hash<std::string>{}(kobject.label));
    combine(std::hash<std::string>{}(kobject.labelPlural));
    combine(std::hash<bool>{}(kobject.layoutable));
    combine(std::hash<bool>{}(kobject.mruEnabled));
    return seed;
}
