// The rows of lazy containers (Lists.h): which slots a window holds, and the declared children cut down to
// those slots. Pure functions over values, shared by the host and its tests.
//
// Slots: a list's or lazy stack's declared children in order; rows made on demand count one slot per row,
// groups count their children's slots, and a list's sections their header and footer (when not empty) and
// their rows' slots. Any other child is one slot.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ElementSpecs.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/Lists.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform::declarative::internal {

// A lazy container's geometry along its axis, in points: every row is counted at `rowLength`.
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

// The length of a built element along `axis`, as far as its elements fix it (no text is measured): its
// modifiers from the innermost out, a frame's fixed length replacing what is inside it, its minimum and
// maximum bounding it (a minimum standing for content of unknown length), paddings adding to it; inside
// them, its content's length: a stack along `axis` sums its children and spacing (spacers and empty
// children count none), one across it takes its longest child whose length is known, and a component,
// button, link or group takes its only child's. None where nothing fixes it.
PLATFORM_DECLARATIVE_EXPORT std::optional<double> fixedLength(const Element& element, ui::Axis axis);

// How many slots `children` hold; `inList`: sections count as their parts.
PLATFORM_DECLARATIVE_EXPORT size_t slotCount(const std::vector<Element>& children, bool inList);

// One row made on demand: its maker (null once the declaration that held it is replaced), the input it was
// made with (ForEachSpec::rowInput; empty without one) and the row. `held` marks, during a cut, the rows
// that cut holds.
struct MadeRow {
    const ForEachSpec* maker = nullptr;
    AnyValue input;
    Element row;
    bool held = false;
};

// Rows made on demand by one cut, by the slot where their maker's rows start and the row's index. The next
// cut takes a row from here instead of making it again, so its components are the same values: always for
// the same maker (the same declared children), and for a maker of a new declaration when the row's input
// equals the one it was made with.
using MadeRows = std::map<std::pair<size_t, size_t>, MadeRow>;

// The declared children the rows of `made` were cut from are replaced: their rows are kept only for an equal
// input from now on (those made without one are dropped).
PLATFORM_DECLARATIVE_EXPORT void forgetMakers(MadeRows& made);

// The children of a container whose declared children are `declared`, cut down to slots [first, end):
// rows made on demand become rows (each with its index as id), groups and sections partly inside are cut in
// turn (a section keeps its header and footer). `firstChildIndex` is set to the sibling index of the first
// child kept; children that hold no slot are kept only between kept ones. `made` holds the rows the last cut
// of the same `declared` made (empty for new ones); it is replaced by those of this cut. The inputs of `made`
// that this cut no longer holds go to `replaced` when given (else they are let go of here): they may own
// what the old rows were made from, such as a long list's records, whose release can cost more than the cut.
PLATFORM_DECLARATIVE_EXPORT std::vector<Element> cutToSlots(const std::vector<Element>& declared, size_t first,
                                                            size_t end, bool inList, uint32_t& firstChildIndex,
                                                            MadeRows& made, std::vector<AnyValue>* replaced = nullptr);

// `declared` with every row made on demand put in its place (a container that builds all its rows).
// Returns false, touching nothing, when there is none. `made` and `replaced`, when given, are used as by
// cutToSlots.
bool spliceRows(std::vector<Element>& declared, MadeRows* made = nullptr, std::vector<AnyValue>* replaced = nullptr);

}  // namespace platform::declarative::internal
