// How the "Http" activity's message fields are written by both request decorators.
//
// Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvessa {

// The URL text as recorded: personal data taken out, and the query (signatures, tokens) redacted.
CORVESSA_EXPORT std::string sanitizedURLText(std::string_view urlText);
// The number of characters of the URL's query; 0 without one.
CORVESSA_EXPORT std::uint32_t queryLength(const platform::foundation::URL& url);
// The status for the unsigned field; 0 for a status that does not fit (negative).
CORVESSA_EXPORT std::uint32_t statusCodeField(int status);

}  // namespace corvessa
