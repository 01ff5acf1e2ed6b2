// Base64 (RFC 4648 sections 4 and 5) in the standard alphabet ("+/") or the URL and file-name safe one
// ("-_"), padded with "=" in both.
//
// Decoding is strict, so every byte string has exactly one text: only the alphabet's characters, a
// length that is a multiple of four, "=" only as the last one or two characters, no white space, and
// the unused low bits of the last character zero. Anything else gives nothing.
//
// Thread safety: pure functions.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

enum class Base64Alphabet { standard, url };

PLATFORM_FOUNDATION_EXPORT std::string base64Encoded(std::string_view bytes,
                                                     Base64Alphabet alphabet = Base64Alphabet::standard);
// The bytes `text` encodes; nothing for text that breaks any rule above.
PLATFORM_FOUNDATION_EXPORT std::optional<Data> base64Decoded(std::string_view text,
                                                             Base64Alphabet alphabet = Base64Alphabet::standard);

}  // namespace platform::foundation
