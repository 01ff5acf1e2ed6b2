// Searches in a layout node's subtree, for the page-view report's item count.
//
// Thread safety: pure functions over values; any thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <string_view>

namespace ravensel {

// The first node, depth first in pre-order (the node itself, then each child of its component list in
// order), whose definition equals `definition` exactly; null when there is none.
RAVENSEL_EXPORT const kestrimo::UVMView* viewByDefinition(const kestrimo::UVMView& view, std::string_view definition);

// The number of children of viewByDefinition(view, definition); 0 when no node is found or it has no
// component list.
RAVENSEL_EXPORT std::uint32_t getChildViewCount(const kestrimo::UVMView& view, std::string_view definition);

}  // namespace ravensel
