// Unicode default lower-casing of a whole text (ICU, root locale): "ÉCOLE" gives "école", "Straße" stays
// "straße" (unlike case folding, which gives "strasse"). For stored sort keys that must not depend on the
// user's locale.
//
// Texts are UTF-8; each ill-formed sequence reads as U+FFFD.
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform::foundation {

PLATFORM_FOUNDATION_EXPORT std::string lowercased(std::string_view text);

}  // namespace platform::foundation
