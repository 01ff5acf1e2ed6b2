// A module bundle as the module server delivers it when module bundling is on: {"modules": [...]} with
// the definitions in the server's order. One undecodable definition fails the whole bundle.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleDefinition.h"

#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT BundledModules {
    std::vector<ModuleDefinition> modules;

    bool operator==(const BundledModules&) const = default;
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const BundledModules& bundle);
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, BundledModules& bundle);

}  // namespace corvessa
