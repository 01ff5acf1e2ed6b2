// Texts of the offline screens and the primer, through the shared label lookup
// (platform::foundation::localizedLabelWithFormat) with Quintarel's own bundle as the second table.
//
// Thread safety: a free function; safe from any thread.
#pragma once

#include "Quintarel/Export.h"

#include <string>
#include <vector>

namespace quintarel {

// The host's (main bundle's) text for `key` filled with `arguments` ("%@", "%N$@", "%%"); when the host
// has none, one the filler refuses, or one whose filled form begins with "$", Quintarel's own text filled
// instead, the key itself being the format when neither bundle has the key.
QUINTAREL_EXPORT std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments);

}  // namespace quintarel
