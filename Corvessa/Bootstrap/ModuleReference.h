// A reference to one JavaScript module: how it is imported, its specifier and its version.
//
// Coded as {"type": "static" | "dynamic", "specifier", "version"}, all required. Equal and hashed over
// all three fields. Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstddef>
#include <functional>
#include <string>

namespace corvessa {

struct CORVESSA_EXPORT ModuleReference {
    enum class ImportType { staticImport, dynamicImport };

    ImportType type = ImportType::staticImport;
    std::string specifier;
    std::string version;

    bool operator==(const ModuleReference&) const = default;

    // The import type's name, "-", the specifier, "-", the version: "static-app/main-1".
    std::string description() const;
};

// "static" or "dynamic".
CORVESSA_EXPORT std::string rawValue(ModuleReference::ImportType type);

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const ModuleReference& reference);
// The same members in the order written above.
CORVESSA_EXPORT void to_json(platform::foundation::OrderedJSON& json, const ModuleReference& reference);
// Throws nlohmann::json::exception for a missing member, a member of the wrong kind or another type.
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, ModuleReference& reference);

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::ModuleReference> {
    std::size_t operator()(const corvessa::ModuleReference& reference) const noexcept;
};
