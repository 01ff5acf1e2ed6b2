// The host's text lookups in the main bundle's default string table: the text is the key, and a key the
// table lacks shows itself.
//
// Thread safety: reads bundles only; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvelle {

// The main bundle's text for `key`, or `key` itself when there is none.
TARVELLE_EXPORT std::string localized(std::string_view key);

// localized(key) used as a format ("%@", "%N$@", "%%") filled with `arguments`; a placeholder past the
// last argument gives the empty text.
TARVELLE_EXPORT std::string localizedWithFormat(std::string_view key, const std::vector<std::string>& arguments);

}  // namespace tarvelle
