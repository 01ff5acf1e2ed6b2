// The built-in component types of layout documents, in their fixed order: a node's `definition` names one
// of them ("rvl/text"), and BaseViewProvider builds the matching adapter. The order is the row order of
// BaseViewProvider's table.
//
// Thread safety: values and pure functions; any thread.
#pragma once

#include "Ravensel/Export.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace ravensel {

enum class RVLDefinitions : std::size_t {
    text,
    layout,
    action,
    card,
    divider,
    button,
    list,
    recordRow,
    container,
    singleContainer,
    spacing,
    timedList,
    timedRow,
    searchBar,
    searchRow,
    conversationText,
    timelineEvent,
    recordDisplay,
};

inline constexpr std::size_t kRVLDefinitionCount = 18;

// The component type text ("rvl/text", ...).
RAVENSEL_EXPORT std::string_view rawValue(RVLDefinitions definition);

// The built-in type whose text equals `definition` exactly (letter case included); nothing otherwise.
RAVENSEL_EXPORT std::optional<RVLDefinitions> rvlDefinition(std::string_view definition);

}  // namespace ravensel
