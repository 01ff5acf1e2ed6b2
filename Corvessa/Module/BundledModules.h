// A module bundle as the module server delivers it when module bundling is on: {"modules": [...]} with
// the definitions in the server's order. One undecodable definition fails the whole bundle.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Module/ModuleDefinition.h"

#include <vector>

namespace corvessa {

struct BundledModules {
    std::vector<ModuleDefinition> modules;

    bool operator==(const BundledModules&) const = default;
};

void to_json(platform::foundation::JSON& json, const BundledModules& bundle);
void from_json(const platform::foundation::JSON& json, BundledModules& bundle);

}  // namespace corvessa
