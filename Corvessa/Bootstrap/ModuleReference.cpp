/*
 * Converts module references to JSON, to a one-line description and to a hash. The import type's
 * text comes from one function that serves both the description and the encoder, and the decoder
 * accepts exactly those two words.
 */
#include "Corvessa/Bootstrap/ModuleReference.h"

#include "Corvessa/Common/HashCombine.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

std::string rawValue(ModuleReference::ImportType type) {
    return type == ModuleReference::ImportType::staticImport ? "static" : "dynamic";
}

std::string ModuleReference::description() const { return rawValue(type) + "-" + specifier + "-" + version; }

namespace {

template <class Object>
Object encoded(const ModuleReference& reference) {
    // Each element is a pair that starts with a string, which makes nlohmann's initializer list
    // build an object and not an array.
    return Object{
        {"type", rawValue(reference.type)}, {"specifier", reference.specifier}, {"version", reference.version}};
}

}  // namespace

void to_json(JSON& json, const ModuleReference& reference) { json = encoded<JSON>(reference); }

void to_json(platform::foundation::OrderedJSON& json, const ModuleReference& reference) {
    json = encoded<platform::foundation::OrderedJSON>(reference);
}

void from_json(const JSON& json, ModuleReference& reference) {
    std::string type = json.at("type").get<std::string>();
    if (type == "static") {
        reference.type = ModuleReference::ImportType::staticImport;
    } else if (type == "dynamic") {
        reference.type = ModuleReference::ImportType::dynamicImport;
    } else {
        // Derives from nlohmann's base exception like the errors of at() and get(), so callers
        // handle one family of exceptions. The type is checked first; a later throw leaves it
        // already assigned.
        throw JSON::other_error::create(501, "unknown import type " + type, &json);
    }
    reference.specifier = json.at("specifier").get<std::string>();
    reference.version = json.at("version").get<std::string>();
}

}  // namespace corvessa

std::size_t std::hash<corvessa::ModuleReference>::operator()(
    const corvessa::ModuleReference& reference) const noexcept {
    // Combines the same three fields as ==, so equal references hash equally, as the sets of the
    // manifest comparison require.
    std::size_t seed = 0;
    corvessa::hashCombine(seed, static_cast<int>(reference.type));
    corvessa::hashCombine(seed, reference.specifier);
    corvessa::hashCombine(seed, reference.version);
    return seed;
}
