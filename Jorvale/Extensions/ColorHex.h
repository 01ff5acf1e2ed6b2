// A colour from hexadecimal text, as the kit's callers write it ("#0070D2", "0070D2FF").
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/Color.h"

#include <optional>
#include <string_view>

namespace jorvale {

// The colour of `hex`, or none:
// 1. White space and line breaks are trimmed from both ends, then every "#" is removed.
// 2. From the start, after optional white space and an optional "0x"/"0X", the leading hexadecimal
//    digits are read into n. No digit read: none.
// 3. The length of the text of step 1 in user-perceived characters (not the digits read) picks the form:
//    6: RRGGBB, opaque; 8: RRGGBBAA (alpha last); any other length: none.
// So "0x00FF" is opaque blue and "12 34 56" (eight characters, n = 0x12) is black with alpha 18/255.
JORVALE_EXPORT std::optional<platform::ui::Color> colorWithHex(std::string_view hex);

}  // namespace jorvale
