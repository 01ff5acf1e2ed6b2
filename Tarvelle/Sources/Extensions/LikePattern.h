// A LIKE pattern that matches one text exactly (still ASCII case-insensitive, as LIKE is): "%", "_" and
// the escape character "\" are escaped, so "A_c" never matches "ABc". Use with "like ? escape '\'".
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <string>
#include <string_view>

namespace tarvelle {

// The clause that goes after the compared expression.
inline constexpr const char* kEscapedLikeClause = "like ? escape '\\'";

TARVELLE_EXPORT std::string likePatternMatching(std::string_view text);

}  // namespace tarvelle
