// The kit's own resource bundle: its fonts ("*.otf") and its stencil images ("titleStencil",
// "columnStencil", "stencil"). It is the bundle named "Jorvale": the folder a host registers under that
// name (platform::foundation::Bundle::registerNamed), else "Jorvale.bundle" beside the executable, where
// the build puts the resources the kit ships.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Jorvale/Export.h"

#include <memory>

namespace platform::foundation {
class Bundle;
}

namespace jorvale {

JORVALE_EXPORT std::shared_ptr<const platform::foundation::Bundle> jorvaleBundle();

}  // namespace jorvale
