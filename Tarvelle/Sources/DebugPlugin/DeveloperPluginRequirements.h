// What both developer plugins need before they register their screens: a registry holding the runtime
// service manager ("GallowinManager", 1), then a navigation, a network and a cache; the first missing
// piece decides the failure.
//
// Thread safety: a pure function over the platform API.
#pragma once

#include "Tarvelle/Export.h"

#include <memory>
#include <optional>

namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

enum class DeveloperPluginFailure { missingService, missingRequiredApi };

// The error key of a failure: "Gallowin not acquired." or "Missing required API".
TARVELLE_EXPORT const char* developerPluginFailureKey(DeveloperPluginFailure failure);
// None when the platform API has everything.
TARVELLE_EXPORT std::optional<DeveloperPluginFailure> developerPluginFailure(
    const std::shared_ptr<tessaline::PlatformAPI>& platformAPI);

}  // namespace tarvelle
