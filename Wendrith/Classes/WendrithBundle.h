// The app shell's own resource bundle: its string table and images. It is the bundle named "Wendrith":
// the folder a host registers under that name, else "Wendrith.bundle" beside the executable, where the
// build copies the resources.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Platform/UI/Image.h"
#include "Wendrith/Export.h"

#include <memory>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace wendrith {

WENDRITH_EXPORT std::shared_ptr<const platform::foundation::Bundle> wendrithBundle();

// The image `name` of Wendrith's bundle; the empty image when the bundle has none.
WENDRITH_EXPORT platform::ui::Image wendrithImage(const std::string& name);

}  // namespace wendrith
