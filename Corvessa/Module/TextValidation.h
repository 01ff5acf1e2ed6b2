// Whether bytes form valid UTF-8 text (no overlong forms, surrogates or code points above U+10FFFF).
//
// Thread safety: a pure function.
#pragma once

#include "Corvessa/Export.h"

#include <string_view>

namespace corvessa {

CORVESSA_EXPORT bool isValidUTF8(std::string_view bytes);

}  // namespace corvessa
