// The two sources from which the page and the workers are built: the cached text of a static resource,
// and the cached definitions of a module with all its dependencies.
//
// Thread safety: declarations only; the bootstrappers call the providers on their own thread.
#pragma once

#include "Corvessa/Bootstrap/ModuleReference.h"
#include "Corvessa/Bootstrap/ResourceMetadata.h"
#include "Corvessa/Module/ModuleDefinition.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

// The cached text of a resource, or nothing when it is not cached.
using ResourceProvider = std::function<std::optional<std::string>(const ResourceMetadata&)>;
// The cached definitions of the referenced module and of all its dependencies, in no defined order;
// empty when none are cached.
using ModuleProvider = std::function<std::vector<ModuleDefinition>(const ModuleReference&)>;

}  // namespace corvessa
