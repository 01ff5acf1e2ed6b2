// The rows of lazy containers (Lists.h): which slots a window holds, and the declared children cut down to
// those slots. Pure functions over values, shared by the host and its tests.
//
// Slots: a list's or lazy stack's declared children in order; rows made on demand count one slot per row,
// groups count their children's slots, and a list's sections their header and footer (when not empty) and
// their rows' slots. Any other child is one slot.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/Lists.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform::declarative::internal {

// A lazy container's geometry along its axis, in points.
struct WindowGeometry {
    size_t total = 0;
    double rowLength = 44;
    // Zero or less: unknown, every row is built.
    double viewportLength = 0;
    double offset = 0;
};

// The visible slots at `offset` (clamped to the content) and one window of overscan: half before and half
// after, all after at the top and all before at the bottom.
PLATFORM_DECLARATIVE_EXPORT RowWindow windowFor(const WindowGeometry& geometry);

// The largest offset at which the window still shows rows.
double maximumOffset(const WindowGeometry& geometry);

// How many slots `children` hold; `inList`: sections count as their parts.
PLATFORM_DECLARATIVE_EXPORT size_t slotCount(const std::vector<Element>& children, bool inList);

// Rows made on demand by one cut, by the rows' maker and index: the next cut of the same declared children
// takes them from here instead of making them again, so their components are the same values.
using MadeRows = std::map<std::pair<const ForEachSpec*, size_t>, Element>;

// The children of a container whose declared children are `declared`, cut down to slots [first, end):
// rows made on demand become rows (each with its index as id), groups and sections partly inside are cut in
// turn (a section keeps its header and footer). `firstChildIndex` is set to the sibling index of the first
// child kept; children that hold no slot are kept only between kept ones. `made` holds the rows the last cut
// of the same `declared` made (empty for new ones); it is replaced by those of this cut.
PLATFORM_DECLARATIVE_EXPORT std::vector<Element> cutToSlots(const std::vector<Element>& declared, size_t first,
                                                            size_t end, bool inList, uint32_t& firstChildIndex,
                                                            MadeRows& made);

// `declared` with every row made on demand put in its place (a container that builds all its rows).
// Returns false, touching nothing, when there is none. `made`, when given, is used and replaced as by
// cutToSlots.
bool spliceRows(std::vector<Element>& declared, MadeRows* made = nullptr);

}  // namespace platform::declarative::internal
