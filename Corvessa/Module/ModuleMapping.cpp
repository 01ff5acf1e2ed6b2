/*
 * Converts the mapping document between its JSON form and ModuleMapping, with decodeModuleMapping
 * parsing raw text and handing it to from_json.
 */
#include "Corvessa/Module/ModuleMapping.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

void to_json(JSON& json, const ModuleMapping& mapping) {
    json = JSON::object();
    json["imports"] = mapping.importMap;
    platform::foundation::encodeOptional(json, "index", mapping.indexMap);
}

void from_json(const JSON& json, ModuleMapping& mapping) {
    mapping.importMap = json.at("imports").get<ModuleMapping::ImportMap>();
    // If this throws, importMap has already been overwritten, so a caller of from_json should
    // discard the value.
    mapping.indexMap = platform::foundation::decodeOptional<ModuleMapping::IndexMap>(json, "index");
}

ModuleMapping decodeModuleMapping(const std::string& body) {
    return platform::foundation::parseJSONOrThrow(body).get<ModuleMapping>();
}

}  // namespace corvessa
