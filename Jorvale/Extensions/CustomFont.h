// The kit's fonts by name, registering the font files of its bundle when a name is not known yet.
//
// Thread safety: any thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/Font.h"

#include <optional>
#include <string_view>

namespace jorvale {

// The registered font named `name` at `size`. When there is none: registers every "*.otf" file of the
// kit's bundle (top folder, in name order) with platform::ui::FontRegistry, then asks again. Writes
// "failed to get font resources" to standard output when the bundle's folder cannot be listed, and
// "failed to register custom font: <file URL>" for each file that does not register. Registration is
// tried again on every call whose first lookup fails.
JORVALE_EXPORT std::optional<platform::ui::Font> customFont(std::string_view name, double size);

}  // namespace jorvale
