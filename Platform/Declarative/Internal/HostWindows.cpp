// The host's lazy containers (Lists.h): a list, a form, or a lazy stack that is a scroll view's content
// keeps its declared rows and builds those its window holds. Scrolling rebuilds the container alone: the
// rows it built before are copies of the same declared rows, so their components keep their subtrees
// (Host.h, rule 3), the rows that scroll out leave and the rows that scroll in arrive. An identity that
// scrolled out with its row keeps its state (parked) until the row comes back or is no longer declared.
//
// The window is cut at the mean length of the rows built last. A window that never built a row first
// builds its first visible row alone and measures it, then the rows that length shows, then the overscan
// at the length those measure; after each cut, when the lengths measured ask for rows not built yet, those
// are cut in too and built in the same pass (the rows built already are copies of the same declared rows
// again, so they keep what they built), so no row arrives only to leave.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/LazyRows.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>

namespace platform::declarative::internal {

namespace {

constexpr double kDefaultRowLength = 44;
// The cuts one build may make: the first visible row, the rows its length shows, the window their length
// asks for, then the rows the lengths measured in between still add.
constexpr int kMaxCuts = 5;

bool isList(const Element& element) {
    return element.kind() == ElementKind::list || element.kind() == ElementKind::form;
}

// A child whose own children are rows of the container: a group, or a list's section.
bool holdsRows(const Element& child, bool inList) {
    return child.kind() == ElementKind::group || (inList && child.kind() == ElementKind::section);
}

ui::Axis axisOf(const Element& container) {
    return container.kind() == ElementKind::hstack ? ui::Axis::horizontal : ui::Axis::vertical;
}

// The length a row counts at before it is measured, and the least a list's row takes: the list's minimum
// row height.
double nominalRowLength(const Element& container) {
    const auto* minimum = container.modifier<DefaultMinListRowHeight>();
    return minimum != nullptr && minimum->height > 0 ? minimum->height : kDefaultRowLength;
}

double rowLengthOf(const Element& container, const WindowState& state) {
    return state.rowLength > 0 ? state.rowLength : nominalRowLength(container);
}

// Adds the length of each slot among `children` (Lists.h) to `total`: what the row's elements fix along the
// axis, else the nominal length; at least the nominal length in a list.
void addSlotLengths(const std::vector<Element>& children, const WindowState& state, double nominal, double& total,
                    size_t& count) {
    for (const Element& child : children) {
        if (holdsRows(child, state.inList)) {
            addSlotLengths(child.children(), state, nominal, total, count);
            continue;
        }
        if (child.isEmpty()) {
            continue;  // a section's absent header or footer, or a row that draws nothing
        }
        const double length = fixedLength(child, state.axis).value_or(nominal);
        total += state.inList ? std::max(length, nominal) : length;
        ++count;
    }
}

// The mean length of the rows `container` built; the nominal length when it built none.
double measuredRowLength(const Element& container, const WindowState& state) {
    const double nominal = nominalRowLength(container);
    double total = 0;
    size_t count = 0;
    addSlotLengths(container.children(), state, nominal, total, count);
    return count > 0 && total > 0 ? total / double(count) : nominal;
}

// The first visible row of `window` alone (all of it when it builds every row).
RowWindow firstVisibleRow(const RowWindow& window) {
    if (window.buildsAll()) {
        return window;
    }
    return RowWindow{window.firstVisible, window.firstVisible + 1, window.total, window.firstVisible,
                     window.firstVisible + 1};
}

bool holds(const RowWindow& built, const RowWindow& wanted) {
    return built.first <= wanted.first && wanted.end <= built.end;
}

// What one window shows along the axis: a fixed frame's length, else the viewport's.
double windowLength(const Element& container, const Environment& environment, ui::Axis axis) {
    const bool vertical = axis == ui::Axis::vertical;
    if (const Frame* frame = container.modifier<Frame>()) {
        const std::optional<double>& fixed = vertical ? frame->spec.height : frame->spec.width;
        if (fixed) {
            return *fixed;
        }
    }
    return vertical ? environment.viewport.height : environment.viewport.width;
}

WindowGeometry geometryOf(const Element& container, const WindowState& state, const Environment& environment,
                          double offset) {
    return WindowGeometry{slotCount(state.declared, state.inList), rowLengthOf(container, state),
                          windowLength(container, environment, state.axis), offset};
}

// Records the window in the container's payload (the dump and pictures read it); none when all is built.
void recordWindow(Element& container, const RowWindow& range) {
    const std::optional<RowWindow> window = range.buildsAll() ? std::nullopt : std::optional<RowWindow>(range);
    if (isList(container)) {
        if (container.spec<ListSpec>().window != window) {
            ElementAccess::setPayload(container, ListSpec{window});
        }
        return;
    }
    if (container.spec<StackSpec>().window != window) {
        StackSpec stack = container.spec<StackSpec>();
        stack.window = window;
        ElementAccess::setPayload(container, stack);
    }
}

// The key of a row without its component's type name (and a duplicate's suffix).
std::string bareKey(const std::string& key, const Element& row) {
    if (row.kind() != ElementKind::component) {
        return key;
    }
    const size_t colon = key.rfind(':');
    const size_t slash = key.rfind('/');
    return colon == std::string::npos || (slash != std::string::npos && colon < slash) ? key : key.substr(0, colon);
}

void collectDeclaredKeys(const std::vector<Element>& children, size_t firstSibling, std::string& key, bool inList,
                         std::unordered_set<std::string>& into) {
    size_t sibling = firstSibling;
    for (const Element& child : children) {
        const size_t mark = key.size();
        if (child.kind() == ElementKind::forEach) {
            const size_t count = child.spec<ForEachSpec>().count;
            for (size_t index = 0; index < count; ++index) {
                key += '/';
                appendIndexId(key, index);
                into.insert(key);
                key.resize(mark);
            }
            sibling += count;
            continue;
        }
        key += '/';
        appendBareSegment(key, child, sibling);
        if (holdsRows(child, inList)) {
            collectDeclaredKeys(child.children(), 0, key, inList, into);
        } else {
            into.insert(key);
        }
        key.resize(mark);
        ++sibling;
    }
}

}  // namespace

bool HostCore::cutsRows(const Element& element, const Element* parent, const ExpansionContext& context) {
    const ui::Size viewport = context.environment->viewport;
    if (viewport.width <= 0 || viewport.height <= 0) {
        return false;
    }
    if (isList(element)) {
        return true;
    }
    if ((element.kind() != ElementKind::vstack && element.kind() != ElementKind::hstack) ||
        !element.spec<StackSpec>().lazy || parent == nullptr || parent->kind() != ElementKind::scrollView) {
        return false;
    }
    const ui::Axis axes = parent->spec<ScrollSpec>().axes;
    return (uint8_t(axes) & uint8_t(axisOf(element))) != 0;
}

void HostCore::buildWindow(Boundary& boundary, KeyPath& key, Pass& pass) {
    WindowState& state = *boundary.window;
    Element& container = *boundary.element;
    state.inList = isList(container);
    state.axis = axisOf(container);
    if (state.dataChanged) {
        forgetMakers(state.made);
        if (std::any_of(parked_.begin(), parked_.end(),
                        [&](const auto& entry) { return entry.second.windowKey == key.text(); })) {
            const std::unordered_set<std::string> declared = declaredRowKeys(state, key.text());
            dropParked(key.text(), &declared);
        }
    }
    WindowGeometry geometry =
        geometryOf(container, state, *boundary.context.environment, screens_.scrollOffset(key.text()));
    RowWindow range = state.rowLength > 0 ? windowFor(geometry) : firstVisibleRow(windowFor(geometry));
    // The rows of the cut before, kept until the next cut's copies of them have taken what they built.
    std::vector<Element> previous;
    for (int cut = 1;; ++cut) {
        uint32_t firstChildIndex = 0;
        previous = std::exchange(ElementAccess::children(container), cutRows(state, range, firstChildIndex));
        ElementAccess::setFirstChildIndex(container, firstChildIndex);
        expandChildren(container, key, boundary.context, pass);
        if (range.buildsAll()) {
            break;
        }
        state.rowLength = measuredRowLength(container, state);
        geometry.rowLength = state.rowLength;
        const RowWindow wanted = windowFor(geometry);
        if (holds(range, wanted) || cut == kMaxCuts) {
            range.firstVisible = std::clamp(wanted.firstVisible, range.first, range.end - 1);
            range.endVisible = std::clamp(wanted.endVisible, range.firstVisible + 1, range.end);
            break;
        }
        // A length measured on fewer rows than the window shows may be far off: its visible rows come first,
        // and the overscan is cut at the length they measure.
        RowWindow next = wanted;
        if (range.end - range.first < wanted.endVisible - wanted.firstVisible) {
            next = RowWindow{wanted.firstVisible, wanted.endVisible, wanted.total, wanted.firstVisible,
                             wanted.endVisible};
            next = holds(range, next) ? wanted : next;
        }
        range = RowWindow{std::min(range.first, next.first), std::max(range.end, next.end), range.total,
                          next.firstVisible, next.endVisible};
    }
    recordWindow(container, range);
}

std::vector<Element> HostCore::cutRows(WindowState& state, const RowWindow& range, uint32_t& firstChildIndex) {
    if (range.buildsAll()) {
        firstChildIndex = 0;
        std::vector<Element> built = state.declared;
        spliceRows(built, &state.made, &replaced_.inputs);
        return built;
    }
    return cutToSlots(state.declared, range.first, range.end, state.inList, firstChildIndex, state.made,
                      &replaced_.inputs);
}

void HostCore::collectRowKeys(const Element& container, KeyPath& key, bool inList, bool bare,
                              std::unordered_set<std::string>& into) const {
    SegmentWriter segments(container, false);
    for (size_t index = 0; index < container.children().size(); ++index) {
        const Element& child = container.children()[index];
        const KeyPath::Mark mark = key.push(segments, index);
        if (holdsRows(child, inList)) {
            collectRowKeys(child, key, inList, bare, into);
        } else {
            into.insert(bare ? bareKey(key.text(), child) : key.text());
        }
        key.pop(mark);
    }
}

std::unordered_set<std::string> HostCore::declaredRowKeys(const WindowState& state, const std::string& windowKey) {
    std::unordered_set<std::string> keys;
    std::string key = windowKey;
    collectDeclaredKeys(state.declared, 0, key, state.inList, keys);
    return keys;
}

void HostCore::collectWindowDepartures(const std::vector<Element>& old, uint32_t oldFirstIndex, const Tracked& record,
                                       const Pass& pass, std::vector<Departure>& into) {
    const WindowState& state = *record.boundary->window;
    // The keys of the rows built now, made when a row is found whose record does not tell.
    std::optional<std::unordered_set<std::string>> built;
    const auto isBuilt = [&](const KeyPath& key) {
        if (!built) {
            KeyPath at(record.key);
            collectRowKeys(*record.element, at, state.inList, false, built.emplace());
        }
        return built->count(key.text()) > 0;
    };
    std::optional<std::unordered_set<std::string>> declared;
    // Walks one parent's old children: rows still built are walked as any content; rows that scrolled out
    // park what leaves with them, unless the container no longer declares them.
    std::function<void(const std::vector<Element>&, uint32_t, KeyPath&)> walk =
        [&](const std::vector<Element>& children, uint32_t firstIndex, KeyPath& key) {
            SegmentWriter segments(children, firstIndex, false);
            // A row whose record tells where it went needs no key: segments are written only for the
            // children whose keys are asked for, those before them first (duplicate ids count in order).
            size_t written = 0;
            std::string skipped;
            const auto descend = [&](size_t index) {
                for (; written < index; ++written) {
                    skipped.clear();
                    segments.append(written, skipped);
                }
                ++written;
                return key.push(segments, index);
            };
            for (size_t index = 0; index < children.size(); ++index) {
                const Element& child = children[index];
                if (!holdsRows(child, state.inList)) {
                    if (const Tracked* own = tracked_.at(ElementAccess::trackedSlot(child));
                        own != nullptr && own->seenInPass == pass.number && own->element != &child) {
                        // Still built: its record was seen in this pass.
                        collectDepartures(child, pass, DepartureMode{}, into);
                        continue;
                    }
                }
                const KeyPath::Mark mark = descend(index);
                if (holdsRows(child, state.inList)) {
                    // The container's own record, if it has one, leaves as any element does.
                    if (Tracked* own = tracked_.at(ElementAccess::trackedSlot(child));
                        own != nullptr && own->element == &child && own->seenInPass != pass.number) {
                        Departure departure{own, {}, DepartureMode{}};
                        for (const OnDisappear* action : child.modifiersOf<OnDisappear>()) {
                            departure.onDisappear.push_back(action->action);
                        }
                        into.push_back(std::move(departure));
                    }
                    walk(child.children(), ElementAccess::firstChildIndex(child), key);
                } else if (isBuilt(key)) {
                    // Still built: a row at a key built now.
                    collectDepartures(child, pass, DepartureMode{}, into);
                } else {
                    DepartureMode mode;
                    mode.rowKey = bareKey(key.text(), child);
                    if (state.dataChanged && !declared) {
                        declared = declaredRowKeys(state, record.key);
                    }
                    mode.parks = !state.dataChanged || declared->count(mode.rowKey) > 0;
                    if (mode.parks) {
                        mode.windowKey = record.key;
                    } else {
                        mode.rowKey.clear();
                    }
                    collectDepartures(child, pass, mode, into);
                }
                key.pop(mark);
            }
        };
    KeyPath key(record.key);
    walk(old, oldFirstIndex, key);
}

void HostCore::park(const Departure& departure) {
    Tracked& record = *departure.record;
    Parked parked{record.boundary, departure.mode.windowKey, departure.mode.rowKey};
    if (parked.boundary != nullptr && parked.boundary->kind == Boundary::Kind::window) {
        parked.boundary = nullptr;
    }
    if (Boundary* boundary = parked.boundary.get()) {
        // Its subtree is gone: it builds again when it comes back, with its slots.
        boundary->element = nullptr;
        boundary->builtFrom = nullptr;
        boundary->dirty = false;
        boundary->observations.clear();
        boundary->nextObservations.clear();
    }
    screens_.park(record.key);
    parked_[record.key] = std::move(parked);
}

void HostCore::unpark(Tracked& record) {
    auto it = parked_.find(record.key);
    if (it == parked_.end()) {
        return;
    }
    if (it->second.boundary != nullptr) {
        record.boundary = std::move(it->second.boundary);
        record.boundary->mounted = true;
    }
    parked_.erase(it);
}

void HostCore::dropParked(const std::string& windowKey, const std::unordered_set<std::string>* declared) {
    for (auto it = parked_.begin(); it != parked_.end();) {
        if (it->second.windowKey != windowKey || (declared != nullptr && declared->count(it->second.rowKey) > 0)) {
            ++it;
            continue;
        }
        screens_.forget(it->first);
        it = parked_.erase(it);
    }
}

bool HostCore::isWindow(const std::string& key) const {
    const Tracked* record = tracked_.find(key);
    return record != nullptr && record->boundary != nullptr && record->boundary->kind == Boundary::Kind::window;
}

std::optional<std::pair<double, double>> HostCore::scrollRange(const std::string& key) const {
    if (!isWindow(key)) {
        return std::nullopt;
    }
    const Boundary& boundary = *tracked_.find(key)->boundary;
    const WindowGeometry geometry =
        geometryOf(*boundary.element, *boundary.window, *boundary.context.environment, screens_.scrollOffset(key));
    return std::make_pair(geometry.viewportLength, maximumOffset(geometry));
}

bool HostCore::setScrollOffset(const std::string& key, double offset) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const std::optional<std::pair<double, double>> range = scrollRange(key);
    if (!range) {
        return false;
    }
    const double clamped = std::clamp(offset, 0.0, range->second);
    if (clamped != screens_.scrollOffset(key)) {
        screens_.setScrollOffset(key, clamped);
        markDirty(*tracked_.find(key)->boundary);
    }
    return true;
}

}  // namespace platform::declarative::internal
