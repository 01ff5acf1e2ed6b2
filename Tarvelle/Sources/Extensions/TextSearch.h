// The search of the record browsing lists: containment ignoring case by the rules of the current locale,
// over the Platform text unit (ICU case folding).
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <string_view>

namespace tarvelle {

// True when `text` contains `term` once both are case-folded by the current locale; true for an empty term.
TARVELLE_EXPORT bool localizedCaseInsensitiveContains(std::string_view text, std::string_view term);

}  // namespace tarvelle
