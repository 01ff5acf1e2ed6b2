// Colours from hexadecimal text, as it arrives in layout properties and record themes.
//
// Thread safety: a pure function.
#pragma once

#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"

#include <string_view>

namespace ravensel {

// The sRGB colour of `hex`. Never fails:
// 1. Characters that are not ASCII letters or digits are trimmed from both ends ("#", blanks); inner
//    ones stay. (Non-ASCII letters at the ends are trimmed too; no hexadecimal text has any.)
// 2. An optional "0x"/"0X", then the leading hexadecimal digits are read into n (0 without digits).
// 3. The trimmed text's length in characters (Unicode code points, all of them, not only the digits
//    read) picks the form:
//      3: RGB, each digit times 17;  6: RRGGBB;  8: AARRGGBB (alpha first);
//      any other length: the fallback red 1/255, green 1/255, blue 0, opacity 1/255.
// "12-345" therefore reads only 0x12 as six characters: red 0, green 0, blue 0x12.
RAVENSEL_EXPORT platform::ui::Color colorFromHex(std::string_view hex);

}  // namespace ravensel
