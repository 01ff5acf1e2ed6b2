// Which list of quick actions the quick action service fetches for an object; the raw text also
// prefixes the object's cache key ("AllAccount").
//
// `All` is the object's quick-action list of the REST API; `MasterLayout` the platform actions of the
// record layout, read by query.
#pragma once

#include "Pellimore/Export.h"

#include <optional>
#include <string_view>

namespace pellimore {

enum class QuickActionRequestType { All, MasterLayout };

// "All" or "MasterLayout".
PELLIMORE_EXPORT std::string_view rawValue(QuickActionRequestType type);
// The request type whose raw text is `text` (exact, case-sensitive); nothing for any other text.
PELLIMORE_EXPORT std::optional<QuickActionRequestType> quickActionRequestTypeFromRawValue(std::string_view text);

}  // namespace pellimore
