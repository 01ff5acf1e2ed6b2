// The drafts UI's own resource bundle: its string table, the drafts-list layout "rvl_drafts_list.json"
// and its images. It is the bundle named "Nolvaren": the folder a host registers under that name, else
// "Nolvaren.bundle" beside the executable, where the build copies the resources.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/UI/Image.h"

#include <memory>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace nolvaren {

NOLVAREN_EXPORT std::shared_ptr<const platform::foundation::Bundle> nolvarenBundle();

// The image `name` of Nolvaren's bundle; the empty image when the bundle has none.
NOLVAREN_EXPORT platform::ui::Image nolvarenImage(const std::string& name);

}  // namespace nolvaren
