// The module mapping document of the mapping endpoint: which download unit (module or bundle URL) serves
// which module specifiers, and, with bundling, which URL holds each specifier's module.
//
// Coded as {"imports": {"<url>": ["<specifier>", ...]}, "index": {"<specifier>": "<url>"}}; "imports" is
// required, "index" optional (missing or null gives none) and left out when absent. Unknown members are
// ignored. URL texts may be absolute or relative to the server base URL.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT ModuleMapping {
    using ImportMap = std::map<std::string, std::vector<std::string>>;
    using IndexMap = std::map<std::string, std::string>;

    ImportMap importMap;
    std::optional<IndexMap> indexMap;

    bool operator==(const ModuleMapping&) const = default;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ModuleMapping& mapping);
// Throws nlohmann::json::exception when "imports" is missing or a member has the wrong kind.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ModuleMapping& mapping);

// Decodes a mapping document from response bytes; throws nlohmann::json::exception when it is not one.
CORVESSA_EXPORT ModuleMapping decodeModuleMapping(const std::string& body);

}  // namespace corvessa
