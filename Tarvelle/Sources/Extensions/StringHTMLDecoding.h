// Plain text from HTML-encoded text, converted offline (ravensel::RVLUtilities::parseSpecial: nothing is
// fetched, no script runs): character references and entities decoded, tags dropped.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvelle {

// The plain text of `htmlEncodedString`; nothing when it is not well-formed UTF-8.
TARVELLE_EXPORT std::optional<std::string> stringFromHTMLEncoded(std::string_view htmlEncodedString);

}  // namespace tarvelle
