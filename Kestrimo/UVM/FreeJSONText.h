// Reading a free JSON object (FreeJSONValue.h) straight from JSON text, without building a JSON value
// first: one pass over the text for answers that are only read as free JSON.
//
// Thread safety: a stateless function.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/FreeJSONValue.h"

#include <optional>
#include <string_view>

namespace kestrimo {

// The object FreeJSONCoding::decodeObject gives for the value parseJSON reads from `text` (members by
// the same rules; a repeated key keeps its last value). Nothing when parseJSON refuses the text
// (malformed, or nested deeper than kMaxJSONDepth) or its top level is not an object.
KESTRIMO_EXPORT std::optional<FreeJSONObject> parseFreeJSONObject(std::string_view text);

}  // namespace kestrimo
