// One JavaScript module as the module server delivers it and the module stores keep it: specifier,
// version, dependencies, module format, minified flag and source text.
//
// Coded as {"specifier", "version", "dependencies" (optional), "format": "cjs" | "amd" | "umd" | "esm",
// "minified", "code"}. Decoding is strict (no defaults; a missing required member, a member of the wrong
// kind or another format fails the record); unknown members are ignored; absent dependencies are left
// out when encoding. Equal and hashed over all six fields; an absent dependency list differs from an
// empty one.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Bootstrap/ModuleReference.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT ModuleDefinition {
    enum class Format { cjs, amd, umd, esm };

    std::string specifier;
    std::string version;
    std::optional<std::vector<ModuleReference>> dependencies;
    Format format = Format::amd;
    bool minified = false;
    std::string code;

    bool operator==(const ModuleDefinition&) const = default;
};

// "cjs", "amd", "umd" or "esm".
CORVESSA_EXPORT std::string rawValue(ModuleDefinition::Format format);

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ModuleDefinition& definition);
// Throws nlohmann::json::exception (see the header comment).
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ModuleDefinition& definition);

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::ModuleDefinition> {
    std::size_t operator()(const corvessa::ModuleDefinition& definition) const noexcept;
};
