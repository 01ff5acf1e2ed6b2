/*
 * Maps request types to their raw text and back; both functions must use the same spellings for a
 * round trip to work.
 */
#include "Pellimore/Services/QuickActionService/QuickActionRequestType.h"

namespace pellimore {

std::string_view rawValue(QuickActionRequestType type) {
    switch (type) {
        case QuickActionRequestType::All: return "All";
        case QuickActionRequestType::MasterLayout: return "MasterLayout";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "All";
}

std::optional<QuickActionRequestType> quickActionRequestTypeFromRawValue(std::string_view text) {
    if (text == "All") return QuickActionRequestType::All;
    if (text == "MasterLayout") return QuickActionRequestType::MasterLayout;
    return std::nullopt;
}

}  // namespace pellimore
