// Lists and forms: the list and form containers, sections with a header and a footer, disclosure groups and
// outline rows, lazy stacks, rows made on demand, and the row modifiers of lists.
//
// Lists, forms and lazy stacks are lazy, as the platform's are: a host builds only the rows inside the
// visible window plus one window of overscan (half before, half after; at an end, all on the other side),
// from its viewport and the container's scroll offset (Driver::scroll). Rows are counted at the mean length
// of the rows the container built last, each as long as its frames and paddings fix it (no text is
// measured); a row that nothing fixes counts at the list's minimum row height (44 points unless
// `defaultMinListRowHeight` says otherwise), which is also the least a list's row takes. A container that
// has built no row yet builds its first visible row first and cuts its window at that row's length. A list
// with a fixed frame height shows that much. A lazy stack is lazy only as the content of a scroll view along
// its axis. A host without a viewport (zero size) builds every row. Rows that scroll in arrive (onAppear), rows that scroll
// out leave (onDisappear, tasks cancelled) and keep their view state while their identity stays in the
// container's rows; the built container says which rows it holds (`RowWindow`).
//
// A section's children are its header, its rows and its footer, in that order; the header and footer are
// empty elements when absent and carry the ids "header" and "footer", so rows keep their identities.
// A collapsed disclosure group holds only its label (child 0): its content is not built until the group
// is expanded (its state starts at `initiallyExpanded` and is kept per identity by the host).
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/ScreenValues.h"
#include "Platform/UI/Geometry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform::declarative {

struct DisclosureSpec {
    bool initiallyExpanded = false;
};

// Row and list modifiers (read by the enclosing list; kept as data).
struct ListStyleChoice {
    ListStyle style = ListStyle::automatic;
};
// No insets: the list's default insets.
struct ListRowInsets {
    std::optional<ui::EdgeInsets> insets{};
};
struct ListRowBackground {
    Element content{};
};
struct ListRowSeparator {
    Visibility visibility = Visibility::automatic;
    VerticalEdges edges = VerticalEdges::all;
};
struct ScrollContentBackground {
    Visibility visibility = Visibility::automatic;
};
struct DefaultMinListRowHeight {
    double height = 0;
};
// A count shown at the trailing end of a list row; 0 shows none.
struct Badge {
    int count = 0;
};

// The payload of lists and forms; `window` is set by the host on a built list.
struct ListSpec {
    std::optional<RowWindow> window{};
};

// Rows made on demand: `row(index)` for each index below `count`, each identified by its index (as
// forEachIndex's). The host puts the rows in the element's place among its siblings and makes only those it
// builds: in a list or lazy stack the rows of the window, elsewhere all.
//
// With `rowInput`, rows may also be kept across new declarations: `rowInput(index)` is a value of everything
// `row(index)` is made from (the maker's own captures included). When the owner declares its rows again, a
// lazy container keeps the row it built at the same place and index in the last build, instead of making it
// again, if that row was made with an equal input; its components then keep their subtrees (Host.h, rule
// 3). Without `rowInput` every row is made again.
struct ForEachSpec {
    size_t count = 0;
    std::function<Element(size_t)> row;
    std::function<AnyValue(size_t)> rowInput{};
};

PLATFORM_DECLARATIVE_EXPORT Element listOf(ElementKind kind, std::vector<Element> children);
// The lazy form of forEachIndex (Builders.h), for long lists: a body then costs the same for 20 rows and for
// 20,000. `row` is called on the main thread while the host builds, possibly after the body has returned:
// it must own (or share) what it reads.
PLATFORM_DECLARATIVE_EXPORT Element lazyForEachIndex(size_t count, std::function<Element(size_t)> row);
// The same, with the inputs of each row (ForEachSpec::rowInput): rows whose input is unchanged are kept.
PLATFORM_DECLARATIVE_EXPORT Element lazyForEachIndex(size_t count, std::function<Element(size_t)> row,
                                                     std::function<AnyValue(size_t)> rowInput);

// Rows, sections or rows from forEach, in any mix.
template <class... C>
Element list(C&&... rowsOrSections) {
    return listOf(ElementKind::list, internal::collectChildren(std::forward<C>(rowsOrSections)...));
}
template <class... C>
Element form(C&&... sections) {
    return listOf(ElementKind::form, internal::collectChildren(std::forward<C>(sections)...));
}
PLATFORM_DECLARATIVE_EXPORT Element section(std::optional<Element> header, std::vector<Element> rows,
                                            std::optional<Element> footer = {});
// Child 0 is the label; the content follows while expanded.
PLATFORM_DECLARATIVE_EXPORT Element disclosureGroup(Element label, std::vector<Element> content,
                                                    bool initiallyExpanded = false);

template <class... C>
Element lazyVStack(StackSpec spec, C&&... children) {
    spec.lazy = true;
    return stack(ElementKind::vstack, spec, internal::collectChildren(std::forward<C>(children)...));
}
template <class... C>
Element lazyHStack(StackSpec spec, C&&... children) {
    spec.lazy = true;
    return stack(ElementKind::hstack, spec, internal::collectChildren(std::forward<C>(children)...));
}

// Outline rows over a tree of items: an item with children becomes a collapsed disclosure group whose label
// is its row; a leaf is its row. key(item) is each row's id; children(item) gives a range of items.
template <class Range, class KeyFn, class ChildrenFn, class RowFn>
std::vector<Element> outlineRows(const Range& items, KeyFn key, ChildrenFn children, RowFn row) {
    std::vector<Element> rows;
    for (const auto& item : items) {
        const auto& below = children(item);
        Element element =
            below.empty() ? Element(row(item)) : disclosureGroup(row(item), outlineRows(below, key, children, row));
        rows.push_back(std::move(element).id(AnyValue(key(item))));
    }
    return rows;
}

}  // namespace platform::declarative
