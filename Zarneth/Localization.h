// The lookup every user-visible text of the geofencing plugin goes through: the table "Localizable" of
// the resource bundle "localization" inside the plugin's own bundle ("Zarneth"), or of the main bundle
// when that resource bundle is missing. A key without an entry is its own text.
//
// Thread safety: may be called from any thread.
#pragma once

#include "Zarneth/Export.h"

#include <string>

namespace zarneth {

// The localised text for `key`; `comment` only documents the text.
ZARNETH_EXPORT std::string localized(const std::string& key, const std::string& comment = "");

}  // namespace zarneth
