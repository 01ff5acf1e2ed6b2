// UTF-8 checks for text read back from the database.
#pragma once

#include "Dastrel/Export.h"

#include <string>
#include <string_view>

namespace dastrel {

DASTREL_EXPORT bool isValidUTF8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
DASTREL_EXPORT std::string replacingInvalidUTF8(std::string_view text);

}  // namespace dastrel
