/*
 * Converts between component types and their texts through one array whose positions are the
 * enumerator values. Reading a text is a linear search, and the position found is the type:
 * "rvl/card" is at 3, the value of card.
 */
#include "Ravensel/Providers/ViewProviders/RVLDefinitions.h"

#include <array>

namespace ravensel {

namespace {

constexpr std::array<std::string_view, kRVLDefinitionCount> kRawValues = {
    "rvl/text",          "rvl/layout",          "rvl/action",    "rvl/card",
    "rvl/divider",       "rvl/button",          "rvl/list",      "rvl/recordRow",
    "rvl/container",     "rvl/singleContainer", "rvl/spacing",   "rvl/timedList",
    "rvl/timedRow",      "rvl/searchBar",       "rvl/searchRow", "rvl/conversationText",
    "rvl/timelineEvent", "rvl/recordDisplay",
};

}  // namespace

// at() throws std::out_of_range for a value cast from outside the enumeration.
std::string_view rawValue(RVLDefinitions definition) { return kRawValues.at(static_cast<std::size_t>(definition)); }

std::optional<RVLDefinitions> rvlDefinition(std::string_view definition) {
    for (std::size_t index = 0; index < kRawValues.size(); ++index) {
        if (kRawValues[index] == definition) return static_cast<RVLDefinitions>(index);
    }
    return std::nullopt;
}

}  // namespace ravensel
