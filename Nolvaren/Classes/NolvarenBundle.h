// The drafts UI's own resource bundle: its string table, the drafts-list layout "rvl_drafts_list.json"
// and its images. It is the bundle named "Nolvaren": the folder a host registers under that name, else
// "Nolvaren.bundle" beside the executable, where the build copies the resources.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Nolvaren/Export.h"

#include <memory>

namespace platform::foundation {
class Bundle;
}

namespace nolvaren {

NOLVAREN_EXPORT std::shared_ptr<const platform::foundation::Bundle> nolvarenBundle();

}  // namespace nolvaren
