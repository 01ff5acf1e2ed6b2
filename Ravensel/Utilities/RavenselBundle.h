// The framework's own resource bundle: the string tables of its fixed texts (the error view, the
// skeletons, the record lists) and its images ("loadingErrorImage"). It is the bundle named "Ravensel":
// the folder a host registers under that name (platform::foundation::Bundle::registerNamed), else
// "Ravensel.bundle" beside the executable, where the build copies the resources the framework ships.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Ravensel/Export.h"

#include <memory>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace ravensel {

// "Ravensel": the fallback bundle id of the framework's own tokens.
RAVENSEL_EXPORT const std::string& ravenselBundleId();

RAVENSEL_EXPORT std::shared_ptr<const platform::foundation::Bundle> ravenselBundle();

}  // namespace ravensel
