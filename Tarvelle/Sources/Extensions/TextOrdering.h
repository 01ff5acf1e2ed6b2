// The text comparisons of the record browsing lists, over the Platform text unit (ICU):
// - scalarOrderLess: by Unicode scalar values after canonical composition; case-sensitive (capitals
//   before small letters) and independent of the user's locale;
// - localizedCaseInsensitiveContains: containment ignoring case by the rules of the current locale.
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <string_view>

namespace tarvelle {

TARVELLE_EXPORT bool scalarOrderLess(std::string_view left, std::string_view right);

// True when `text` contains `term` once both are case-folded by the current locale; true for an empty term.
TARVELLE_EXPORT bool localizedCaseInsensitiveContains(std::string_view text, std::string_view term);

}  // namespace tarvelle
