/*
 * Converts module definitions to and from JSON and hashes them for unordered containers. The
 * format travels as its rawValue text in all three. Decoding writes straight into the target, so a
 * throw part way leaves the members read before it changed.
 */
#include "Corvessa/Module/ModuleDefinition.h"

#include "Corvessa/Common/HashCombine.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

std::string rawValue(ModuleDefinition::Format format) {
    switch (format) {
        case ModuleDefinition::Format::cjs: return "cjs";
        case ModuleDefinition::Format::amd: return "amd";
        case ModuleDefinition::Format::umd: return "umd";
        case ModuleDefinition::Format::esm: return "esm";
    }
    // A value outside the enumerators gives an empty text, which from_json rejects as unknown.
    return {};
}

void to_json(JSON& json, const ModuleDefinition& definition) {
    json = JSON{{"specifier", definition.specifier},
                {"version", definition.version},
                {"format", rawValue(definition.format)},
                {"minified", definition.minified},
                {"code", definition.code}};
    platform::foundation::encodeOptional(json, "dependencies", definition.dependencies);
}

void from_json(const JSON& json, ModuleDefinition& definition) {
    definition.specifier = json.at("specifier").get<std::string>();
    definition.version = json.at("version").get<std::string>();
    auto dependencies = json.find("dependencies");
    // A missing or null member passes and means no list; an object such as {} throws, with a
    // message that names the member.
    if (dependencies != json.end() && !dependencies->is_null() && !dependencies->is_array()) {
        throw JSON::type_error::create(302, "dependencies is not an array", &json);
    }
    definition.dependencies = platform::foundation::decodeOptional<std::vector<ModuleReference>>(json, "dependencies");
    std::string format = json.at("format").get<std::string>();
    bool known = false;
    // The texts differ from each other, so at most one candidate matches even though the loop runs
    // on. A new format must be added here too, or definitions using it would not decode.
    for (auto candidate : {ModuleDefinition::Format::cjs, ModuleDefinition::Format::amd, ModuleDefinition::Format::umd,
                           ModuleDefinition::Format::esm}) {
        if (rawValue(candidate) == format) {
            definition.format = candidate;
            known = true;
        }
    }
    // Matching is exact, so "ESM" is refused although "esm" is known.
    if (!known) throw JSON::other_error::create(501, "unknown module format " + format, &json);
    definition.minified = json.at("minified").get<bool>();
    definition.code = json.at("code").get<std::string>();
}

}  // namespace corvessa

// Mixes the members into one seed in a fixed order, so the order of the dependencies counts.
// Hashing reads the whole code text, so its cost grows with the module's size.
std::size_t std::hash<corvessa::ModuleDefinition>::operator()(
    const corvessa::ModuleDefinition& definition) const noexcept {
    std::size_t seed = 0;
    corvessa::hashCombine(seed, definition.specifier);
    corvessa::hashCombine(seed, definition.version);
    // Mixing in the presence first keeps a definition without a list apart from one with an empty
    // list, for which the loop adds nothing.
    corvessa::hashCombine(seed, definition.dependencies.has_value());
    if (definition.dependencies) {
        for (const auto& reference : *definition.dependencies) corvessa::hashCombine(seed, reference);
    }
    corvessa::hashCombine(seed, corvessa::rawValue(definition.format));
    corvessa::hashCombine(seed, definition.minified);
    corvessa::hashCombine(seed, definition.code);
    return seed;
}
