// Standard Base64 (RFC 4648 alphabet, "=" padding), as JSON records carry bytes.
//
// Thread safety: pure functions.
#pragma once

#include "Corvessa/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

CORVESSA_EXPORT std::string base64Encoded(std::string_view bytes);
// The bytes of padded standard Base64 text; nothing for any other character, a wrong length or padding
// in the wrong place.
CORVESSA_EXPORT std::optional<std::string> base64Decoded(std::string_view text);

}  // namespace corvessa
