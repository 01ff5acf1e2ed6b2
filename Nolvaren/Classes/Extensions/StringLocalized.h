// Texts of the drafts UI: the host's main bundle first, then Nolvaren's own bundle, through the shared
// label lookup (platform::foundation::localizedLabel and localizedLabelWithFormat).
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Nolvaren/Export.h"

#include <string>
#include <vector>

namespace nolvaren {

// The main bundle's text for `key`; when it has none (or one beginning with "$"), Nolvaren's text,
// else `value`.
NOLVAREN_EXPORT std::string localized(const std::string& key, const std::string& value);

// The main bundle's text for `key` filled with `arguments` ("%@", "%d", "%ld" and their positional
// forms; integers as decimal texts); when the host has none, Nolvaren's text filled, the key itself being
// the format when neither bundle has it.
NOLVAREN_EXPORT std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments);

}  // namespace nolvaren
