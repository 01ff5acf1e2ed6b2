// The shell's text lookup: a key is looked up in the application's main bundle only (default table), so a
// host supplies every text and a missing entry shows its key, or `defaultValue` when one is given.
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Wendrith/Export.h"

#include <string>
#include <string_view>

namespace wendrith {

// The main bundle's text for `key`; `defaultValue` when it has none and that is not empty, else `key`.
WENDRITH_EXPORT std::string mainBundleText(std::string_view key, std::string_view defaultValue = {});

}  // namespace wendrith
