// How a feature flag combines the values of its data sources. Raw values are the texts of the flags
// document, compared exactly ("AND", "OR", "custom").
//
// Thread safety: a value type.
#pragma once

#include "Venhallow/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace venhallow {

enum class Algorithm {
    and_,    // "AND": every data source must read true
    or_,     // "OR": any data source reading true decides
    custom,  // "custom": evaluated like and_
};

// "AND", "OR" or "custom".
VENHALLOW_EXPORT std::string rawValue(Algorithm algorithm);
// The algorithm whose raw value is exactly `raw`; nothing for any other text (letter case counts).
VENHALLOW_EXPORT std::optional<Algorithm> algorithmFromRawValue(std::string_view raw);

}  // namespace venhallow
