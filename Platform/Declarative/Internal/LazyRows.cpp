/*
 * Decides which declared rows a lazy container builds, and makes them. windowFor turns a scroll
 * offset, a viewport length and a row length into a range of slots; cutToSlots then walks the
 * declared children, copies those in the range and makes forEach rows on demand, while spliceRows
 * makes all rows of the top-level forEach children. Both can keep made rows in a MadeRows cache
 * for the next cut to reuse; when the data changed, forgetMakers has to run before that cut.
 * fixedLength works out an element's length from its content and modifiers.
 */
#include "Platform/Declarative/Internal/LazyRows.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Modifiers.h"

#include <algorithm>
#include <cmath>

namespace platform::declarative::internal {

namespace {

bool isSection(const Element& element, bool inList) { return inList && element.kind() == ElementKind::section; }

// Counts without making a row. A list's section has its header first and its footer last, and
// either counts only when not empty: a header, a forEach of 3 and an empty footer are 4 slots.
size_t slotsOf(const Element& child, bool inList) {
    switch (child.kind()) {
        case ElementKind::forEach: return child.spec<ForEachSpec>().count;
        case ElementKind::group: return slotCount(child.children(), inList);
        default: break;
    }
    if (!isSection(child, inList) || child.children().size() < 2) {
        return 1;
    }
    const std::vector<Element>& parts = child.children();
    size_t slots = (parts.front().isEmpty() ? 0 : 1) + (parts.back().isEmpty() ? 0 : 1);
    for (size_t index = 1; index + 1 < parts.size(); ++index) {
        slots += slotsOf(parts[index], inList);
    }
    return slots;
}

Element madeRow(const ForEachSpec& rows, size_t index) {
    Element row = rows.row ? rows.row(index) : Element();
    return std::move(row).id(AnyValue(index));
}

// Row `index` of `rows`, whose rows start at slot `start`: the one `made` holds at that place when the same
// maker made it, or an earlier one made from an equal input; else made now and recorded there. The entry is
// marked held by this cut; an input it no longer keeps goes to `replaced` when given.
const Element& rowFor(const ForEachSpec& rows, size_t start, size_t index, MadeRows& made,
                      std::vector<AnyValue>* replaced) {
    auto [place, arrived] = made.try_emplace(std::make_pair(start, index));
    MadeRow& entry = place->second;
    entry.held = true;
    if (!arrived && entry.maker == &rows) {
        return entry.row;
    }
    AnyValue input = rows.rowInput ? rows.rowInput(index) : AnyValue();
    // An equal input keeps a row only after forgetMakers has cleared the maker; while another
    // maker is still recorded, the row is made anew. An empty input proves nothing and never keeps
    // a row.
    const bool keeps = !arrived && entry.maker == nullptr && !input.isEmpty() && entry.input == input;
    if (!keeps) {
        entry.row = madeRow(rows, index);
    }
    entry.maker = &rows;
    if (replaced != nullptr && !entry.input.isEmpty()) {
        replaced->push_back(std::move(entry.input));
    }
    entry.input = std::move(input);
    return entry.row;
}

// Drops the entries of `made` that this cut did not hold, their inputs going to `replaced` when given, and
// clears the marks of the others for the next cut.
void dropUnheld(MadeRows& made, std::vector<AnyValue>* replaced) {
    // After a cut of slots 10 to 20, one of 15 to 25 drops rows 10 to 14 here, so the cache does
    // not grow with scrolling.
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.held) {
            it->second.held = false;
            ++it;
            continue;
        }
        if (replaced != nullptr && !it->second.input.isEmpty()) {
            replaced->push_back(std::move(it->second.input));
        }
        it = made.erase(it);
    }
}

// Walks declared children in slot order, keeping those that hold slots in [first, end).
class Cutter {
public:
    Cutter(size_t first, size_t end, bool inList, MadeRows& made, std::vector<AnyValue>* replaced)
        : first_(first), end_(end), inList_(inList), made_(made), replaced_(replaced) {}

    // The kept children among children [begin, stop) of one parent, whose sibling indexes start at `base`.
    std::vector<Element> cut(const std::vector<Element>& children, size_t begin, size_t stop, size_t base,
                             uint32_t& firstChildIndex) {
        std::vector<Element> kept;
        bool started = false;
        size_t sibling = base;
        for (size_t index = begin; index < stop && position_ < end_; ++index) {
            const Element& child = children[index];
            const size_t slots = slotsOf(child, inList_);
            if (child.kind() == ElementKind::forEach) {
                // Both bounds count rows within this forEach: one of 100 rows that starts at slot
                // 5 gives rows 15 to 25, end excluded, for the window 20 to 30. When it ends
                // before the window, until is not above from and nothing is made. The loop's test
                // of position_ against end_ keeps the second subtraction from wrapping.
                const size_t from = std::max(first_, position_) - position_;
                const size_t until = std::min(end_, position_ + slots) - position_;
                if (from < until) {
                    if (!started) {
                        firstChildIndex = uint32_t(sibling + from);
                        started = true;
                    }
                    const ForEachSpec& rows = child.spec<ForEachSpec>();
                    if (const size_t needed = kept.size() + (until - from); kept.capacity() < needed) {
                        kept.reserve(std::max(needed, 2 * kept.capacity()));
                    }
                    for (size_t row = from; row < until; ++row) {
                        kept.push_back(rowFor(rows, position_, row, made_, replaced_));
                    }
                }
                position_ += slots;
                // Each row counts as a sibling, made or not, so the children after the forEach
                // keep their indexes wherever the window stands.
                sibling += slots;
                continue;
            }
            // Skips what lies wholly before the window. Once a child is kept, nothing more is
            // skipped: child k's index is the first index plus k, and a gap would shift all that
            // follow.
            if (!started && position_ + slots <= first_ && (slots > 0 || position_ < first_)) {
                position_ += slots;
                ++sibling;
                continue;
            }
            if (!started) {
                firstChildIndex = uint32_t(sibling);
                started = true;
            }
            // What fits whole is copied as declared, with any forEach inside it left as it is.
            // Only a group or a list's section can hold more than one slot here, so cutContainer
            // gets no other kind.
            const bool inside = position_ >= first_ && position_ + slots <= end_;
            if (inside || slots <= 1) {
                kept.push_back(child);
                position_ += slots;
            } else {
                kept.push_back(cutContainer(child));
            }
            ++sibling;
        }
        return kept;
    }

private:
    // A group or section that holds slots on both sides of the window's edge; advances past it.
    Element cutContainer(const Element& container) {
        Element shell = ElementAccess::shell(container);
        std::vector<Element>& kept = ElementAccess::children(shell);
        const std::vector<Element>& parts = container.children();
        uint32_t firstChildIndex = 0;
        if (!isSection(container, inList_)) {
            kept = cut(parts, 0, parts.size(), 0, firstChildIndex);
            ElementAccess::setFirstChildIndex(shell, firstChildIndex);
            return shell;
        }
        // header, rows, footer: the header and footer stay (they carry ids); the rows' indexes start at 1
        const size_t afterRows = position_ + slotsOf(container, inList_);
        position_ += parts.front().isEmpty() ? 0 : 1;
        std::vector<Element> rows = cut(parts, 1, parts.size() - 1, 1, firstChildIndex);
        kept.reserve(rows.size() + 2);
        kept.push_back(parts.front());
        for (Element& row : rows) {
            kept.push_back(std::move(row));
        }
        kept.push_back(parts.back());
        // The header takes the place before the first kept row. For a section at slot 10 with a
        // header and a forEach of 50, the window 30 to 40 keeps rows 19 to 28, the first at index
        // 20; storing 19 gives the header 19 and leaves that row at 20.
        ElementAccess::setFirstChildIndex(shell, rows.empty() ? 0 : firstChildIndex - 1);
        // The cut may have stopped at the window's end and did not count the footer, so the
        // position is set past the whole section.
        position_ = afterRows;
        return shell;
    }

    const size_t first_, end_;
    const bool inList_;
    MadeRows& made_;
    std::vector<AnyValue>* const replaced_;
    // The slot the walk has reached, counted over the whole container. Nested cuts go on from it,
    // so a Cutter serves one walk.
    size_t position_ = 0;
};

bool isStackAlong(const Element& element, ui::Axis axis) {
    return element.kind() == (axis == ui::Axis::vertical ? ElementKind::vstack : ElementKind::hstack);
}

bool takesNoLength(const Element& element) {
    return element.kind() == ElementKind::spacer || element.kind() == ElementKind::empty;
}

// One child of unknown length makes the sum unknown. A spacer adds no length but does count for
// the spacing: 20, a spacer and 30 at spacing 8 make 50 + 16 = 66.
std::optional<double> stackLength(const Element& stack, ui::Axis axis) {
    double total = 0;
    size_t shown = 0;
    for (const Element& child : stack.children()) {
        if (takesNoLength(child)) {
            shown += child.kind() == ElementKind::spacer ? 1 : 0;
            continue;
        }
        const std::optional<double> length = fixedLength(child, axis);
        if (!length) {
            return std::nullopt;
        }
        total += *length;
        ++shown;
    }
    const double spacing = stack.spec<StackSpec>().spacing.value_or(kDefaultStackSpacing);
    return total + (shown > 1 ? spacing * double(shown - 1) : 0);
}

std::optional<double> longestChild(const Element& element, ui::Axis axis) {
    std::optional<double> longest;
    for (const Element& child : element.children()) {
        if (takesNoLength(child)) {
            continue;
        }
        if (const std::optional<double> length = fixedLength(child, axis)) {
            longest = std::max(longest.value_or(0), *length);
        }
    }
    return longest;
}

// The length before the element's own modifiers. A wrapper passes on the length of its single
// child; with none or several the length is unknown.
std::optional<double> contentLength(const Element& element, ui::Axis axis) {
    switch (element.kind()) {
        case ElementKind::empty:
        case ElementKind::spacer: return 0.0;
        case ElementKind::vstack:
        case ElementKind::hstack:
            return isStackAlong(element, axis) ? stackLength(element, axis) : longestChild(element, axis);
        case ElementKind::zstack: return longestChild(element, axis);
        case ElementKind::component:
        case ElementKind::button:
        case ElementKind::navigationLink:
        case ElementKind::group:
            if (element.children().size() == 1) {
                return fixedLength(element.children().front(), axis);
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

double paddingAlong(const Padding& padding, ui::Axis axis) {
    const bool vertical = axis == ui::Axis::vertical;
    if (padding.insets) {
        return vertical ? padding.insets->top + padding.insets->bottom : padding.insets->left + padding.insets->right;
    }
    const double length = padding.length.value_or(kDefaultPadding);
    const auto on = [&](ui::Edges edge) { return ui::contains(padding.edges, edge) ? length : 0.0; };
    return vertical ? on(ui::Edges::top) + on(ui::Edges::bottom) : on(ui::Edges::leading) + on(ui::Edges::trailing);
}

// A fixed length wins over everything. The minimum is applied last and so beats a smaller maximum:
// 50 inside, maximum 40 and minimum 60 give 60. With unknown content only the minimum can answer.
std::optional<double> framed(std::optional<double> inside, const FrameSpec& frame, ui::Axis axis) {
    const bool vertical = axis == ui::Axis::vertical;
    if (const std::optional<double>& fixed = vertical ? frame.height : frame.width) {
        return *fixed;
    }
    const std::optional<double>& minimum = vertical ? frame.minHeight : frame.minWidth;
    const std::optional<double>& maximum = vertical ? frame.maxHeight : frame.maxWidth;
    if (!inside) {
        return minimum;
    }
    double length = *inside;
    if (maximum) {
        length = std::min(length, *maximum);
    }
    return minimum ? std::max(length, *minimum) : length;
}

}  // namespace

// Modifiers apply in their stored order, each around the result so far: a frame of 40 and then
// padding of 8 on both sides give 56, the padding first and then the frame give 40. Padding leaves
// an unknown length unknown, but a later frame can still fix it.
std::optional<double> fixedLength(const Element& element, ui::Axis axis) {
    std::optional<double> length = contentLength(element, axis);
    for (const Modifier& modifier : element.modifiers()) {
        if (const auto* frame = std::get_if<Frame>(&modifier)) {
            length = framed(length, frame->spec, axis);
        } else if (const auto* padding = std::get_if<Padding>(&modifier); padding != nullptr && length) {
            length = *length + paddingAlong(*padding, axis);
        }
    }
    return length;
}

// Adds about one viewport of overscan to the visible rows, split before and after. With 100 rows
// of 40, a viewport of 400 and offset 1000, rows 25 to 35 are visible and 20 to 40 are built, ends
// excluded.
RowWindow windowFor(const WindowGeometry& geometry) {
    const size_t total = geometry.total;
    if (geometry.viewportLength <= 0 || total == 0) {
        return RowWindow{0, total, total, 0, total};
    }
    // The least length of 1 matches maximumOffset, so a zero length cannot divide and both agree
    // where the content ends.
    const double row = std::max(1.0, geometry.rowLength);
    const double offset = std::clamp(geometry.offset, 0.0, maximumOffset(geometry));
    const size_t perWindow = std::max<size_t>(1, size_t(std::ceil(geometry.viewportLength / row)));
    const size_t firstVisible = std::min(total - 1, size_t(std::floor(offset / row)));
    const size_t endVisible =
        std::clamp<size_t>(size_t(std::ceil((offset + geometry.viewportLength) / row)), firstVisible + 1, total);
    size_t before = perWindow / 2;
    size_t after = perWindow - before;
    // Overscan that finds no rows on one side goes to the other: the same 100 rows build 0 to 20
    // at offset 0, and 80 to 100 at the last offset, 3600.
    if (before > firstVisible) {
        after += before - firstVisible;
        before = firstVisible;
    }
    if (after > total - endVisible) {
        before = std::min(firstVisible, before + after - (total - endVisible));
        after = total - endVisible;
    }
    return RowWindow{firstVisible - before, endVisible + after, total, firstVisible, endVisible};
}

double maximumOffset(const WindowGeometry& geometry) {
    return std::max(0.0, double(geometry.total) * std::max(1.0, geometry.rowLength) - geometry.viewportLength);
}

size_t slotCount(const std::vector<Element>& children, bool inList) {
    size_t slots = 0;
    for (const Element& child : children) {
        slots += slotsOf(child, inList);
    }
    return slots;
}

std::vector<Element> cutToSlots(const std::vector<Element>& declared, size_t first, size_t end, bool inList,
                                uint32_t& firstChildIndex, MadeRows& made, std::vector<AnyValue>* replaced) {
    firstChildIndex = 0;
    Cutter cutter(first, end, inList, made, replaced);
    std::vector<Element> kept = cutter.cut(declared, 0, declared.size(), 0, firstChildIndex);
    dropUnheld(made, replaced);
    return kept;
}

// A recorded maker may be gone and a new one may stand at its address, so the addresses must not
// be compared after a change. An entry with an input can still prove its row by that input; one
// without is dropped.
void forgetMakers(MadeRows& made) {
    for (auto it = made.begin(); it != made.end();) {
        if (it->second.input.isEmpty()) {
            it = made.erase(it);
            continue;
        }
        it->second.maker = nullptr;
        ++it;
    }
}

// Works on the top level alone: a forEach inside a group or section stays. With none to splice it
// answers false and leaves the children as they were.
bool spliceRows(std::vector<Element>& declared, MadeRows* made, std::vector<AnyValue>* replaced) {
    if (std::none_of(declared.begin(), declared.end(),
                     [](const Element& child) { return child.kind() == ElementKind::forEach; })) {
        return false;
    }
    std::vector<Element> spliced;
    spliced.reserve(declared.size());
    for (Element& child : declared) {
        if (child.kind() != ElementKind::forEach) {
            spliced.push_back(std::move(child));
            continue;
        }
        // A forEach child is not moved out, so this reference holds until the children are
        // replaced after the loop.
        const ForEachSpec& rows = child.spec<ForEachSpec>();
        const size_t start = spliced.size();
        for (size_t index = 0; index < rows.count; ++index) {
            if (made == nullptr) {
                spliced.push_back(madeRow(rows, index));
                continue;
            }
            spliced.push_back(rowFor(rows, start, index, *made, replaced));
        }
    }
    declared = std::move(spliced);
    if (made != nullptr) {
        dropUnheld(*made, replaced);
    }
    return true;
}

}  // namespace platform::declarative::internal
