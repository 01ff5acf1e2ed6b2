// The customization framework's own bundle: the string tables that its own texts fall back to and its image
// assets (button icons, pictures of empty and failed states). It is the bundle registered as "Ravensel", else
// "Ravensel.bundle" inside the main bundle (platform::foundation::Bundle::named).
//
// Thread safety: any thread.
#pragma once

#include "Ravensel/Export.h"

#include <memory>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace ravensel {

// The bundle identifier, the fallback bundle id of the framework's own texts.
RAVENSEL_EXPORT const std::string& frameworkBundleId();
RAVENSEL_EXPORT std::shared_ptr<const platform::foundation::Bundle> frameworkBundle();

}  // namespace ravensel
