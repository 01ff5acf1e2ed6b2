// Hexadecimal text of bytes: two digits a byte, high nibble first.
//
// Thread safety: pure functions.
#pragma once

#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform::foundation {

enum class HexLetters { lower, upper };

// `bytes` as hexadecimal text ("\x01\xAB" gives "01ab" or "01AB").
PLATFORM_FOUNDATION_EXPORT std::string hexEncoded(std::string_view bytes, HexLetters letters);
// The value of one hexadecimal digit of either case; -1 for any other character.
PLATFORM_FOUNDATION_EXPORT int hexDigitValue(char c);

}  // namespace platform::foundation
