// Building the request paths of the org layout sources from values that come from outside.
//
// Thread safety: stateless functions.
#pragma once

#include "Kestrimo/Export.h"

#include <string>
#include <string_view>

namespace kestrimo {

// `text` percent-encoded as exactly one path segment: every byte outside the RFC 3986 unreserved set
// (letters, digits, "-._~") is escaped, so "/", "?", "#" and "%" stay inside the segment.
KESTRIMO_EXPORT std::string encodedPathSegment(std::string_view text);

}  // namespace kestrimo
