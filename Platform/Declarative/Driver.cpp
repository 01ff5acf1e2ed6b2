/*
 * Drives a rendered host: it searches the element tree, runs the actions and bindings found there,
 * and renders again so that the effect shows. A handle stores only the host and an identity path,
 * and resolve() looks that path up in the current tree on each use. Input methods mostly climb
 * from the given element to the nearest one of the right kind, act on it, then render. Some
 * finders scroll lists and so render too, which is why element references must not be kept across
 * such calls. Failures throw std::logic_error with a dump of the tree.
 */
#include "Platform/Declarative/Driver.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Internal/TreeText.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/Clock.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

namespace platform::declarative {

namespace {

// Bounds settle(), so that blocks which keep queueing new blocks end in a failure and not in an
// endless loop.
constexpr int kMaxSettleRounds = 1000;

// swipeSegment writes these prefixes into paths and virtualChild reads them back, so both must use
// the same text.
constexpr std::string_view kSwipeLeading = "swipe.leading.";
constexpr std::string_view kSwipeTrailing = "swipe.trailing.";

// The trailing edge with index 0 gives "swipe.trailing.0". The index counts across all
// declarations for the edge, as swipeButtons lists them.
std::string swipeSegment(HorizontalEdge edge, size_t index) {
    return std::string(edge == HorizontalEdge::leading ? kSwipeLeading : kSwipeTrailing) + std::to_string(index);
}

// The buttons a row reveals on `edge`: those of every swipeActions declaration for that edge, in order.
std::vector<const Element*> swipeButtons(const Element& row, HorizontalEdge edge) {
    // The pointers lead into the row's own modifiers, so they last no longer than the row element
    // itself.
    std::vector<const Element*> buttons;
    for (const SwipeActions* actions : row.modifiersOf<SwipeActions>()) {
        if (actions->edge == edge) {
            for (const Element& button : actions->buttons) {
                buttons.push_back(&button);
            }
        }
    }
    return buttons;
}

// An element reached by a segment that is no child: an open presentation's root under its owner, or a
// revealed swipe button ("swipe.trailing.0").
const Element* virtualChild(const internal::HostCore& core, const Element& parent, const std::string& parentKey,
                            const std::string& segment) {
    // Presentations are looked up by their full key, parent key and segment together, and they win
    // over a swipe button with the same segment.
    if (const Element* holder = core.presentationHolder(internal::childKey(parentKey, segment))) {
        return holder;
    }
    for (HorizontalEdge edge : {HorizontalEdge::leading, HorizontalEdge::trailing}) {
        const std::string_view prefix = edge == HorizontalEdge::leading ? kSwipeLeading : kSwipeTrailing;
        if (segment.compare(0, prefix.size(), prefix) == 0) {
            const std::vector<const Element*> buttons = swipeButtons(parent, edge);
            // The rest of the segment is compared as text with each index, so "swipe.trailing.x"
            // or "swipe.trailing.00" simply matches no button and no number has to be parsed.
            const std::string index = segment.substr(prefix.size());
            for (size_t at = 0; at < buttons.size(); ++at) {
                if (std::to_string(at) == index) {
                    return buttons[at];
                }
            }
        }
    }
    return nullptr;
}

// The elements from the root down to `path`; empty when the path is not in the tree.
std::vector<const Element*> resolve(const Host& host, const IdentityPath& path) {
    // The first segment must be the key of the current root; before the first render there is no
    // tree to look in.
    const internal::HostCore& core = internal::HostAccess::core(host);
    if (!core.hasRendered() || path.segments.empty() || path.segments.front() != core.rootKey()) {
        return {};
    }
    // chain[n] is the element for path.segments[n], and a successful result is as long as the
    // path. Callers rely on this when they pair chain[depth - 1] with prefix(path, depth).
    std::vector<const Element*> chain{&core.tree()};
    std::string key = core.rootKey();
    for (size_t depth = 1; depth < path.segments.size(); ++depth) {
        // Segments and children share their indexes, so the position of the matching segment is
        // the position of the child. With equal segments the first one wins.
        const std::vector<std::string> segments = internal::childSegments(*chain.back());
        size_t index = 0;
        while (index < segments.size() && segments[index] != path.segments[depth]) {
            ++index;
        }
        if (index < segments.size()) {
            // Real children come first; presentations and swipe buttons are tried only when no
            // child has the segment.
            chain.push_back(&chain.back()->children()[index]);
        } else if (const Element* extra = virtualChild(core, *chain.back(), key, path.segments[depth])) {
            chain.push_back(extra);
        } else {
            return {};
        }
        // Keeps key in step with chain.back(), since virtualChild needs the key of the parent it
        // searches in.
        key = internal::childKey(key, path.segments[depth]);
    }
    return chain;
}

// The first `length` segments: {a, b, c} with length 2 gives {a, b}. The length must not exceed
// the number of segments.
IdentityPath prefix(const IdentityPath& path, size_t length) {
    return IdentityPath{{path.segments.begin(), path.segments.begin() + std::ptrdiff_t(length)}};
}

// Visits the element before its children. `path` is one buffer that grows and shrinks along the
// way, so a visitor that wants to keep a path must copy it; on return it is as it was passed in.
// Presentations and swipe buttons are not entered, as they are no children.
void walk(const Element& element, IdentityPath& path,
          const std::function<void(const Element&, const IdentityPath&)>& visit) {
    visit(element, path);
    const std::vector<std::string> segments = internal::childSegments(element);
    for (size_t index = 0; index < segments.size(); ++index) {
        path.segments.push_back(segments[index]);
        walk(element.children()[index], path, visit);
        path.segments.pop_back();
    }
}

// A depth-first search for matching elements that names only what it finds: the identity path of a match
// is made from its ancestors' child segments, each parent's segments computed once per search, so a search
// with few matches costs a plain traversal.
class MatchSearch {
public:
    // Both arguments are kept by reference and must outlive the search.
    MatchSearch(const std::function<bool(const Element&)>& matches, std::vector<IdentityPath>& found)
        : matches_(matches), found_(found) {}

    // Matches are appended to `found`, so several roots can be searched into the same vector.
    // `rootPath` is kept by address and is read only during this call.
    void run(const Element& root, const IdentityPath& rootPath) {
        rootPath_ = &rootPath;
        visit(root);
    }

private:
    void visit(const Element& element) {
        // Tested before the element joins chain_, so chain_ holds only ancestors and a match on
        // the root gets rootPath itself.
        if (matches_(element)) {
            found_.push_back(currentPath());
        }
        const std::vector<Element>& children = element.children();
        if (children.empty()) {
            return;
        }
        chain_.push_back({&element, 0});
        for (size_t index = 0; index < children.size(); ++index) {
            // Goes through back() each time, because the recursion below pushes to chain_ and may
            // move its storage, which would leave a saved reference dangling.
            chain_.back().index = index;
            visit(children[index]);
        }
        chain_.pop_back();
    }

    // Starts from the root path and adds, for each ancestor, the segment of the child the search
    // went into. With the steps {root, 1} and {child, 0} the path is the root's, then the root's
    // segment 1, then the child's segment 0.
    IdentityPath currentPath() {
        IdentityPath path = *rootPath_;
        for (const auto& [parent, index] : chain_) {
            // try_emplace inserts only for a parent not seen before, so childSegments runs once
            // for each parent that leads to a match.
            auto [it, inserted] = segments_.try_emplace(parent);
            if (inserted) {
                it->second = internal::childSegments(*parent);
            }
            path.segments.push_back(it->second[index]);
        }
        return path;
    }

    // One ancestor of the element being visited, with the index of the child taken from it.
    struct Step {
        const Element* parent;
        size_t index;
    };
    const std::function<bool(const Element&)>& matches_;
    std::vector<IdentityPath>& found_;
    const IdentityPath* rootPath_ = nullptr;
    std::vector<Step> chain_;
    // Child segments by parent address. This holds only while the tree stays unchanged, so a
    // search object must not be used across a render.
    std::unordered_map<const Element*, std::vector<std::string>> segments_;
};

// A list, form or lazy stack that built only some of its rows.
bool cutsRows(const Element& element) {
    // The kind decides which spec type may be read, so it is checked first; other kinds have no
    // window to look at.
    switch (element.kind()) {
        case ElementKind::list:
        case ElementKind::form: return element.spec<ListSpec>().window.has_value();
        case ElementKind::vstack:
        case ElementKind::hstack: return element.spec<StackSpec>().window.has_value();
        default: return false;
    }
}

// An element without the modifier never matches, not even an empty identifier.
bool hasIdentifier(const Element& element, std::string_view identifier) {
    const auto* modifier = element.modifier<AccessibilityIdentifier>();
    return modifier != nullptr && modifier->identifier == identifier;
}

// Applies one element's inherited text modifiers: the last declared first, so the innermost wins.
void applyTextModifiers(const Element& element, ResolvedStyle& style) {
    // Later matches overwrite earlier ones in `style`. If font A is declared before font B, B is
    // applied first and A replaces it. Driver::style calls this from the root down, so an element
    // also overrides its ancestors.
    for (auto it = element.modifiers().rbegin(); it != element.modifiers().rend(); ++it) {
        if (const auto* font = std::get_if<TextFont>(&*it)) {
            style.font = font->font;
        } else if (const auto* color = std::get_if<ForegroundColor>(&*it)) {
            style.foreground = color->color;
        } else if (const auto* limit = std::get_if<LineLimit>(&*it)) {
            style.lineLimit = limit->lines;
        } else if (const auto* spacing = std::get_if<LineSpacing>(&*it)) {
            style.lineSpacing = spacing->spacing;
        } else if (const auto* alignment = std::get_if<MultilineTextAlignment>(&*it)) {
            style.alignment = alignment->alignment;
        }
    }
}

// Walks what is on screen: below a navigation stack only its top screen. `depth` counts the stacks entered.
void visitOnScreen(const Element& element, IdentityPath& path, int depth,
                   const std::function<void(const Element&, const IdentityPath&, int)>& visit) {
    // A stack itself is reported at the depth outside it; only its top screen and what lies below
    // get depth + 1.
    visit(element, path, depth);
    const std::vector<std::string> segments = internal::childSegments(element);
    const bool isStack = element.kind() == ElementKind::navigationStack;
    // The last child of a stack is its top screen: with three screens the loop starts at index 2
    // and runs once. An empty stack starts at 0 and visits nothing.
    for (size_t index = isStack && !segments.empty() ? segments.size() - 1 : 0; index < segments.size(); ++index) {
        path.segments.push_back(segments[index]);
        visitOnScreen(element.children()[index], path, isStack ? depth + 1 : depth, visit);
        path.segments.pop_back();
    }
}

// Starts at the root with depth 0 and visits nothing before the first render. Open presentations
// are left out, because only the main tree and its children are followed.
void visitOnScreen(const Host& host, const std::function<void(const Element&, const IdentityPath&, int)>& visit) {
    const internal::HostCore& core = internal::HostAccess::core(host);
    if (core.hasRendered()) {
        IdentityPath path{{core.rootKey()}};
        visitOnScreen(core.tree(), path, 0, visit);
    }
}

// The first title declared in the deepest top screen on screen.
const NavigationTitle* topScreenTitle(const Host& host) {
    // Points into the current tree, so the result must be used before the next render.
    const NavigationTitle* found = nullptr;
    int deepest = -1;
    visitOnScreen(host, [&](const Element& element, const IdentityPath&, int depth) {
        const std::vector<const NavigationTitle*> titles = element.modifiersOf<NavigationTitle>();
        // The strict comparison keeps the first title at a given depth. Titles met at depths 0, 1
        // and 1 give the second one; starting from -1 lets depth 0 count.
        if (!titles.empty() && depth > deepest) {
            found = titles.front();
            deepest = depth;
        }
    });
    return found;
}

// The first button in `root` (itself included) with that identifier or text.
const Element* findButton(const Element& root, std::string_view identifierOrTitle) {
    // Checks the root before its children, depth first, and takes only buttons, so a label inside
    // a button gives the button through its text. The text must match in full.
    if (root.kind() == ElementKind::button &&
        (hasIdentifier(root, identifierOrTitle) || internal::treeText(root) == identifierOrTitle)) {
        return &root;
    }
    for (const Element& child : root.children()) {
        if (const Element* found = findButton(child, identifierOrTitle)) {
            return found;
        }
    }
    return nullptr;
}

// The action is copied before it runs, so it stays alive even if running it replaces the element
// that holds it. A button without an action does nothing.
void runButton(const Element& button) {
    if (const std::function<void()> action = button.spec<ButtonSpec>().action) {
        action();
    }
}

}  // namespace

// Keeps a pointer to the host, which must outlive the handle. The path is not checked until the
// element is asked for.
ElementHandle::ElementHandle(const Host& host, IdentityPath path) : host_(&host), path_(std::move(path)) {}

// Looks the path up afresh on each call, so a handle stays usable across renders as long as its
// path still exists. The reference belongs to the current tree and must not be held across a
// render.
const Element& ElementHandle::element() const {
    const std::vector<const Element*> chain = resolve(*host_, path_);
    if (chain.empty()) {
        throw std::logic_error("no element at " + path_.toString() + "\n" + dump(*host_));
    }
    return *chain.back();
}

// Works on the path alone; whether that element exists shows only when it is used.
ElementHandle ElementHandle::parent() const { return ElementHandle(*host_, path_.parent()); }

// Builds each child's path from this path and the child's segment. Swipe buttons and presentations
// are not included, and a path that is gone throws.
std::vector<ElementHandle> ElementHandle::children() const {
    std::vector<ElementHandle> children;
    for (const std::string& segment : internal::childSegments(element())) {
        IdentityPath path = path_;
        path.segments.push_back(segment);
        children.emplace_back(*host_, std::move(path));
    }
    return children;
}

// Both are kept by reference and must outlive the driver.
Driver::Driver(Host& host, foundation::ManualClock& clock) : host_(host), clock_(clock) {}

ElementHandle Driver::root() const {
    const internal::HostCore& core = internal::HostAccess::core(host_);
    if (!core.hasRendered()) {
        fail("the host has not rendered yet");
    }
    return ElementHandle(host_, IdentityPath{{core.rootKey()}});
}

// Searches the main tree first and then each open presentation, whose holder is not a child in
// that tree and so needs its own root path. Before the first render the result is empty, where
// root() would throw.
std::vector<ElementHandle> Driver::collect(const std::function<bool(const Element&)>& matches) const {
    std::vector<ElementHandle> found;
    const internal::HostCore& core = internal::HostAccess::core(host_);
    if (!core.hasRendered()) {
        return found;
    }
    std::vector<IdentityPath> paths;
    MatchSearch(matches, paths).run(core.tree(), IdentityPath{{core.rootKey()}});
    for (const auto& open : core.presentations()) {
        MatchSearch(matches, paths).run(open->holder, open->info.root);
    }
    found.reserve(paths.size());
    for (IdentityPath& path : paths) {
        found.emplace_back(host_, std::move(path));
    }
    return found;
}

// Scrolls only when nothing matches in the rows built so far. If rows 2 and 900 both match and
// only the first rows are built, the result is row 2 alone.
std::vector<ElementHandle> Driver::collectScrolling(const std::function<bool(const Element&)>& matches) const {
    std::vector<ElementHandle> found = collect(matches);
    // The predicate throws its matches away, so they are collected again from the tree that
    // scrolling left behind.
    if (found.empty() && scrollUntil([&] { return !collect(matches).empty(); })) {
        found = collect(matches);
    }
    return found;
}

// Scrolls each container that cuts its rows from the top to the end, until found() holds. On
// success the container stays where the match was built, since moving back could drop the row
// again; otherwise its old offset is restored. The containers are listed once at the start, so
// those that appear only while scrolling are not scrolled themselves.
bool Driver::scrollUntil(const std::function<bool()>& found) const {
    DISPATCH_ASSERT_MAIN_THREAD();
    internal::HostCore& core = internal::HostAccess::core(host_);
    const std::vector<ElementHandle> containers = collect([](const Element& element) { return cutsRows(element); });
    for (const ElementHandle& container : containers) {
        const std::string key = container.path().toString();
        std::optional<std::pair<double, double>> range = core.scrollRange(key);
        // Without a known range there is no step or end to scroll by, so the container is left
        // alone.
        if (!range) {
            continue;
        }
        const double start = core.scrollOffset(key);
        // The first value of the range is the step and the second the last offset. With 400 and
        // 1000 the offsets set are 0, 400, 800 and then 1000, clamped from 1200. The minimum step
        // of 1 keeps the loop moving when the first value is 0.
        for (double offset = 0;; offset += std::max(1.0, range->first)) {
            if (core.setScrollOffset(key, std::min(offset, range->second))) {
                host_.render();
            }
            if (found()) {
                return true;
            }
            // Read again after the render, because building other rows can change the range. The
            // end is tested after found(), so the last offset is searched as well.
            range = core.scrollRange(key);
            if (!range || offset >= range->second) {
                break;
            }
        }
        if (core.setScrollOffset(key, start)) {
            host_.render();
        }
    }
    return false;
}

// Climbs from the element towards the root and stops at the first level where setScrollOffset
// returns true.
void Driver::scroll(const ElementHandle& element, double offset) {
    DISPATCH_ASSERT_MAIN_THREAD();
    internal::HostCore& core = internal::HostAccess::core(host_);
    const std::vector<const Element*> chain = resolve(host_, element.path());
    if (chain.empty()) {
        element.element();  // throws with the dump
    }
    for (size_t depth = chain.size(); depth > 0; --depth) {
        IdentityPath path = prefix(element.path(), depth);
        // For a scroll view the path of its first child is tried in place of its own. A scroll
        // view without children is tried under its own path.
        if (chain[depth - 1]->kind() == ElementKind::scrollView && !chain[depth - 1]->children().empty()) {
            path.segments.push_back(internal::childSegments(*chain[depth - 1]).front());
        }
        if (core.setScrollOffset(path.toString(), offset)) {
            host_.render();
            return;
        }
    }
    fail("no list, form or lazy stack to scroll at or above " + element.path().toString());
}

// Exactly one match is required, counted over the rows built at that time. May scroll and render
// to get there.
ElementHandle Driver::find(std::string_view accessibilityIdentifier) const {
    std::vector<ElementHandle> found =
        collectScrolling([&](const Element& element) { return hasIdentifier(element, accessibilityIdentifier); });
    if (found.size() != 1) {
        fail(std::to_string(found.size()) + " elements with identifier \"" + std::string(accessibilityIdentifier) +
             "\" where one was expected");
    }
    return found.front();
}

// No match is a valid answer here, but it is reached only after scrolling through every container
// that cuts its rows. Several matches still fail.
std::optional<ElementHandle> Driver::findIfAny(std::string_view accessibilityIdentifier) const {
    std::vector<ElementHandle> found =
        collectScrolling([&](const Element& element) { return hasIdentifier(element, accessibilityIdentifier); });
    if (found.size() > 1) {
        fail(std::to_string(found.size()) + " elements with identifier \"" + std::string(accessibilityIdentifier) +
             "\" where at most one was expected");
    }
    return found.empty() ? std::nullopt : std::optional<ElementHandle>(found.front());
}

// Does not scroll, so rows that are not built are missing from the result.
std::vector<ElementHandle> Driver::findAll(std::string_view accessibilityIdentifier) const {
    return collect([&](const Element& element) { return hasIdentifier(element, accessibilityIdentifier); });
}

std::vector<ElementHandle> Driver::findAll(ElementKind kind) const {
    return collect([&](const Element& element) { return element.kind() == kind; });
}

std::vector<ElementHandle> Driver::findComponents(std::type_index type) const {
    return collect([&](const Element& element) {
        // The kind is tested first because only a component has a ComponentSpec to read.
        return element.kind() == ElementKind::component && element.spec<ComponentSpec>().type == type;
    });
}

// Compares the whole string of a single text element, not text joined from several. Unlike find(),
// it accepts duplicates and returns the first.
ElementHandle Driver::findText(std::string_view text) const {
    std::vector<ElementHandle> found = collectScrolling([&](const Element& element) {
        return element.kind() == ElementKind::text && element.spec<TextSpec>().text == text;
    });
    if (found.empty()) {
        fail("no text \"" + std::string(text) + "\"");
    }
    return found.front();
}

// The scope itself can match. Nothing is scrolled, and presentations opened from inside the scope
// are not searched.
std::vector<ElementHandle> Driver::within(const ElementHandle& scope, std::string_view accessibilityIdentifier) const {
    std::vector<ElementHandle> found;
    // A copy, because walk() edits the path while it descends.
    IdentityPath path = scope.path();
    walk(scope.element(), path, [&](const Element& element, const IdentityPath& at) {
        if (hasIdentifier(element, accessibilityIdentifier)) {
            found.emplace_back(host_, at);
        }
    });
    return found;
}

std::string Driver::text(const ElementHandle& element) const { return internal::treeText(element.element()); }

ResolvedStyle Driver::style(const ElementHandle& element) const {
    // Called for its exception: a path that is gone throws here, before chain.back() is used on an
    // empty chain below.
    element.element();
    ResolvedStyle style;
    const std::vector<const Element*> chain = resolve(host_, element.path());
    // From the root down, so the nearest declaration is applied last and wins.
    for (const Element* node : chain) {
        applyTextModifiers(*node, style);
    }
    // Italic is added after all fonts are settled. A font set on an inner element replaces the
    // whole font, so an italic applied along the way from an outer element would be lost.
    const bool italic = std::any_of(chain.begin(), chain.end(), [](const Element* node) {
        return node->modifier<Italic>() != nullptr;
    });
    if (italic) {
        style.font = style.font.italic();
    }
    // The background is taken from the element itself and not inherited; among several, the first
    // one counts.
    const std::vector<const BackgroundColor*> backgrounds = chain.back()->modifiersOf<BackgroundColor>();
    if (!backgrounds.empty()) {
        style.background = backgrounds.front()->color;
    }
    return style;
}

// One true Disabled on the element or any ancestor is enough; a Disabled with false further in
// does not enable it again.
bool Driver::isEnabled(const ElementHandle& element) const {
    // Throws for a path that is gone; the empty chain would otherwise count as enabled.
    element.element();
    for (const Element* node : resolve(host_, element.path())) {
        for (const Disabled* disabled : node->modifiersOf<Disabled>()) {
            if (disabled->isDisabled) {
                return false;
            }
        }
    }
    return true;
}

// Climbs from the element itself, so the label inside a button leads to that button. depth counts
// path segments, which makes chain[depth - 1] the element at prefix(path, depth).
ElementHandle Driver::nearestButton(const ElementHandle& element) const {
    element.element();
    const std::vector<const Element*> chain = resolve(host_, element.path());
    for (size_t depth = chain.size(); depth > 0; --depth) {
        if (chain[depth - 1]->kind() == ElementKind::button) {
            return ElementHandle(host_, prefix(element.path(), depth));
        }
    }
    fail("no button at or above " + element.path().toString());
}

void Driver::tap(const ElementHandle& element) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The nearest of the three kinds wins, so a button inside a link is tapped and the link is not
    // followed.
    const ElementHandle target = nearest(
        element,
        [](const Element& node) {
            return node.kind() == ElementKind::button || node.kind() == ElementKind::navigationLink ||
                   node.kind() == ElementKind::toggle;
        },
        "button, link or toggle");
    // A tap on a disabled target is ignored without an error and without a render.
    if (!isEnabled(target)) {
        return;
    }
    const Element& found = target.element();
    if (found.kind() == ElementKind::navigationLink) {
        follow(target);
    } else if (found.kind() == ElementKind::toggle) {
        // A copy of the binding, so that setting the value does not depend on the element staying
        // in place.
        const Binding<bool> isOn = found.spec<ToggleSpec>().isOn;
        isOn.set(!isOn.get());
    } else if (const std::function<void()> action = found.spec<ButtonSpec>().action) {
        action();
    }
    // One render covers all three cases; follow() itself only pushes the screen.
    host_.render();
}

// Only marks the button as pressed, under its path; the action belongs to release().
void Driver::press(const ElementHandle& button) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearestButton(button);
    if (!isEnabled(target)) {
        return;
    }
    internal::HostAccess::core(host_).setPressed(target.path().toString(), true);
    host_.render();
}

void Driver::release(const ElementHandle& button) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearestButton(button);
    if (!isEnabled(target)) {
        return;
    }
    // The pressed state is cleared before the action runs, and one render at the end shows both.
    internal::HostAccess::core(host_).setPressed(target.path().toString(), false);
    const std::function<void()> action = target.element().spec<ButtonSpec>().action;
    if (action) {
        action();
    }
    host_.render();
}

void Driver::pullToRefresh(const ElementHandle& scope) {
    DISPATCH_ASSERT_MAIN_THREAD();
    scope.element();
    std::function<void()> action;
    const std::vector<const Element*> chain = resolve(host_, scope.path());
    // Goes from the scope up to the root and stops at the first action that is set; a Refreshable
    // with an empty action is passed over.
    for (auto it = chain.rbegin(); it != chain.rend() && !action; ++it) {
        if (const auto* refreshable = (*it)->modifier<Refreshable>()) {
            action = refreshable->action;
        }
    }
    // Only when nothing above has an action is the subtree searched, as when the scope is a screen
    // that contains the list.
    if (!action) {
        IdentityPath path = scope.path();
        walk(scope.element(), path, [&](const Element& element, const IdentityPath&) {
            // walk() cannot stop early, so the test on `action` keeps the first one found.
            if (const auto* refreshable = element.modifier<Refreshable>(); refreshable != nullptr && !action) {
                action = refreshable->action;
            }
        });
    }
    if (!action) {
        fail("nothing refreshable at, above or below " + scope.path().toString());
    }
    action();
    host_.render();
}

// The element itself is tried first, then its ancestors up to the root. `what` only names the
// wanted thing in the error text.
ElementHandle Driver::nearest(const ElementHandle& element, const std::function<bool(const Element&)>& matches,
                              const std::string& what) const {
    element.element();
    const std::vector<const Element*> chain = resolve(host_, element.path());
    for (size_t depth = chain.size(); depth > 0; --depth) {
        if (matches(*chain[depth - 1])) {
            return ElementHandle(host_, prefix(element.path(), depth));
        }
    }
    fail("no " + what + " at or above " + element.path().toString());
}

// Pushes the link's destination onto the innermost stack around it. The link must resolve, as it
// does when tap() calls this, because an empty chain would make the start value wrap around.
void Driver::follow(const ElementHandle& link) {
    const std::vector<const Element*> chain = resolve(host_, link.path());
    // Starts one above the link: for a chain of 4 the first element tested is chain[2], the link's
    // parent.
    for (size_t depth = chain.size() - 1; depth > 0; --depth) {
        if (chain[depth - 1]->kind() == ElementKind::navigationStack) {
            // The destination is built only now, when the link is followed. A link without one
            // does nothing.
            const std::function<Element()> destination = chain.back()->spec<NavigationLinkSpec>().destination;
            if (destination) {
                internal::HostAccess::core(host_).push(prefix(link.path(), depth).toString(), destination());
            }
            return;
        }
    }
    fail("the link at " + link.path().toString() + " is not inside a navigation stack");
}

void Driver::back() {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::optional<IdentityPath> deepest;
    // Each stack that can go back overwrites the one before. An inner stack is visited after the
    // one around it, so the inner one is popped; of two side by side it is the last.
    visitOnScreen(host_, [&](const Element& element, const IdentityPath& at, int) {
        // The first child is the stack's root screen, so at least two are needed for a pop.
        if (element.kind() == ElementKind::navigationStack && element.children().size() > 1) {
            deepest = at;
        }
    });
    if (!deepest) {
        fail("no navigation stack on screen has a screen to go back from");
    }
    internal::HostAccess::core(host_).pop(deepest->toString());
    host_.render();
}

// Empty when no element on screen declares a title. Shares its lookup with
// navigationTitleDisplayMode, so both read the same declaration.
std::optional<std::string> Driver::navigationTitle() const {
    const NavigationTitle* title = topScreenTitle(host_);
    return title == nullptr ? std::nullopt : std::optional<std::string>(title->title);
}

std::optional<TitleDisplayMode> Driver::navigationTitleDisplayMode() const {
    const NavigationTitle* title = topScreenTitle(host_);
    return title == nullptr ? std::nullopt : std::optional<TitleDisplayMode>(title->mode);
}

// Items of a deeper stack replace those from outside, and items at the same depth are added up. A
// on depth 0 followed by B and C on depth 1 gives B and C. A deeper screen without a toolbar
// leaves the outer items in place.
std::vector<ToolbarItem> Driver::toolbarItems() const {
    std::vector<ToolbarItem> items;
    int deepest = -1;
    visitOnScreen(host_, [&](const Element& element, const IdentityPath&, int depth) {
        for (const Toolbar* toolbar : element.modifiersOf<Toolbar>()) {
            if (depth > deepest) {
                items.clear();
                deepest = depth;
            }
            if (depth == deepest) {
                items.insert(items.end(), toolbar->items.begin(), toolbar->items.end());
            }
        }
    });
    return items;
}

void Driver::tapToolbarItem(std::string_view identifierOrTitle) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The loop keeps the returned vector alive, so `button` points into its items and not into the
    // host's tree.
    for (const ToolbarItem& item : toolbarItems()) {
        if (const Element* button = findButton(item.content, identifierOrTitle)) {
            // Toolbar content sits in a modifier and has no identity path, so isEnabled() cannot
            // be asked. Disabled is read from the button and from the item's outermost element.
            const auto* disabled = button->modifier<Disabled>();
            const auto* itemDisabled = item.content.modifier<Disabled>();
            if ((disabled != nullptr && disabled->isDisabled) || (itemDisabled != nullptr && itemDisabled->isDisabled)) {
                return;
            }
            runButton(*button);
            host_.render();
            return;
        }
    }
    fail("no toolbar item \"" + std::string(identifierOrTitle) + "\"");
}

// Reads the menu of the nearest element at or above the given one, and fails if there is none.
// Each title is the item's whole text.
std::vector<std::string> Driver::contextMenu(const ElementHandle& element) const {
    const ElementHandle owner = nearest(
        element, [](const Element& node) { return node.modifier<ContextMenu>() != nullptr; }, "context menu");
    std::vector<std::string> titles;
    for (const Element& item : owner.element().modifier<ContextMenu>()->items) {
        titles.push_back(internal::treeText(item));
    }
    return titles;
}

void Driver::chooseFromContextMenu(const ElementHandle& element, std::string_view identifierOrTitle) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle owner = nearest(
        element, [](const Element& node) { return node.modifier<ContextMenu>() != nullptr; }, "context menu");
    // A copy, so that `button` stays valid while its action changes the state the menu came from.
    const std::vector<Element> items = owner.element().modifier<ContextMenu>()->items;
    for (const Element& item : items) {
        if (const Element* button = findButton(item, identifierOrTitle)) {
            runButton(*button);
            host_.render();
            return;
        }
    }
    fail("no context menu item \"" + std::string(identifierOrTitle) + "\"");
}

void Driver::select(const ElementHandle& picker, const AnyValue& tag) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearest(
        picker, [](const Element& node) { return node.kind() == ElementKind::picker; }, "picker");
    // Copied, so the tags and the binding do not depend on the element while the selection is set.
    const PickerSpec spec = target.element().spec<PickerSpec>();
    // Checked before isEnabled, so a tag the picker does not offer fails even when the picker is
    // disabled.
    if (std::find(spec.tags.begin(), spec.tags.end(), tag) == spec.tags.end()) {
        fail("the picker at " + target.path().toString() + " has no option " + tag.debugString());
    }
    if (!isEnabled(target)) {
        return;
    }
    spec.selection.set(tag);
    host_.render();
}

// Sets the given state and does not toggle it, so asking twice for the same state ends the same
// way.
void Driver::expand(const ElementHandle& disclosure, bool expanded) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearest(
        disclosure, [](const Element& node) { return node.kind() == ElementKind::disclosureGroup; },
        "disclosure group");
    internal::HostAccess::core(host_).setExpanded(target.path().toString(), expanded);
    host_.render();
}

void Driver::setMeasuredSize(const ElementHandle& element, ui::Size size) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Makes sure the path exists before a size is stored under it. The size belongs to exactly
    // this element; no nearest one is looked for.
    element.element();
    internal::HostAccess::core(host_).setMeasuredSize(element.path().toString(), size);
    host_.render();
}

// Like ElementHandle, it points to the host, which must outlive it.
PresentationHandle::PresentationHandle(const Host& host, PresentationInfo info)
    : host_(&host), info_(std::move(info)) {}

// The content is the first child of the presentation's root. That root is found through
// virtualChild, so once the presentation has closed and its path is gone this throws.
ElementHandle PresentationHandle::content() const {
    const std::vector<ElementHandle> children = ElementHandle(*host_, info_.root).children();
    if (children.empty()) {
        throw std::logic_error("the sheet at " + info_.root.toString() + " has no content\n" + dump(*host_));
    }
    return children.front();
}

std::vector<ElementHandle> PresentationHandle::actions() const { return ElementHandle(*host_, info_.root).children(); }

// A snapshot: presentations opened later need a new call.
std::vector<PresentationHandle> Driver::presented() const {
    std::vector<PresentationHandle> handles;
    for (PresentationInfo& info : host_.presentations()) {
        handles.emplace_back(host_, std::move(info));
    }
    return handles;
}

void Driver::choose(const PresentationHandle& presentation, std::string_view buttonTitleOrIdentifier) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::optional<ElementHandle> chosen;
    // Only direct children of the presentation's root are looked at, and the first button that
    // matches by identifier or full text is kept.
    for (const ElementHandle& action : presentation.actions()) {
        const Element& element = action.element();
        if (!chosen && element.kind() == ElementKind::button &&
            (hasIdentifier(element, buttonTitleOrIdentifier) ||
             internal::treeText(element) == buttonTitleOrIdentifier)) {
            chosen = action;
        }
    }
    if (!chosen) {
        fail("no button \"" + std::string(buttonTitleOrIdentifier) + "\" in " + presentation.info().root.toString());
    }
    // A disabled button leaves the presentation open.
    if (!isEnabled(*chosen)) {
        return;
    }
    // The action has to be copied before closing, because after the render the button's path may
    // no longer resolve.
    const std::function<void()> action = chosen->element().spec<ButtonSpec>().action;
    // The presentation is closed and rendered before the action runs, so an action that opens
    // another one starts from the closed state. The second render shows what the action did.
    internal::HostAccess::core(host_).requestClose(presentation.info().root.toString());
    host_.render();
    if (action) {
        action();
    }
    host_.render();
}

void Driver::dismiss(const PresentationHandle& presentation) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::function<void()> cancel;
    // A sheet is just closed. For the other kinds the first cancel button with an action is
    // remembered, and this must happen before the close, while the buttons can still be reached.
    if (presentation.info().kind != PresentationInfo::Kind::sheet) {
        for (const ElementHandle& action : presentation.actions()) {
            const Element& element = action.element();
            if (!cancel && element.kind() == ElementKind::button &&
                element.spec<ButtonSpec>().role == ButtonRole::cancel) {
                cancel = element.spec<ButtonSpec>().action;
            }
        }
    }
    if (!internal::HostAccess::core(host_).requestClose(presentation.info().root.toString())) {
        fail("no open presentation at " + presentation.info().root.toString());
    }
    host_.render();
    // As in choose(), the action runs after the presentation has closed, and gets a render of its
    // own.
    if (cancel) {
        cancel();
        host_.render();
    }
}

// Makes paths that virtualChild can resolve: two trailing buttons give the row's path with
// "swipe.trailing.0" and "swipe.trailing.1" added. As they extend the row's path, a disabled row
// disables its swipe buttons too.
std::vector<ElementHandle> Driver::swipeActions(const ElementHandle& row, HorizontalEdge edge) const {
    std::vector<ElementHandle> handles;
    const size_t count = swipeButtons(row.element(), edge).size();
    for (size_t index = 0; index < count; ++index) {
        IdentityPath path = row.path();
        path.segments.push_back(swipeSegment(edge, index));
        handles.emplace_back(host_, std::move(path));
    }
    return handles;
}

void Driver::fullSwipe(const ElementHandle& row, HorizontalEdge edge) {
    // The first declaration for the edge decides alone. If it does not allow a full swipe or has
    // no buttons, nothing happens, even when a later one would allow it.
    for (const SwipeActions* actions : row.element().modifiersOf<SwipeActions>()) {
        if (actions->edge == edge) {
            if (actions->allowsFullSwipe && !actions->buttons.empty()) {
                // The first button of the edge is also the first of this declaration, since no
                // earlier one matched. tap() checks the thread and isEnabled and renders.
                tap(swipeActions(row, edge).front());
            }
            // Also keeps the loop from going on with pointers into a tree that tap() may have
            // replaced.
            return;
        }
    }
}

// Tries the element and its ancestors first and then the subtree, so a row or form around a field
// can stand for it. Of several fields below, the first in tree order is taken.
ElementHandle Driver::nearestField(const ElementHandle& element) const {
    element.element();
    const std::vector<const Element*> chain = resolve(host_, element.path());
    for (size_t depth = chain.size(); depth > 0; --depth) {
        if (chain[depth - 1]->kind() == ElementKind::textField) {
            return ElementHandle(host_, prefix(element.path(), depth));
        }
    }
    std::optional<ElementHandle> below;
    IdentityPath path = element.path();
    walk(element.element(), path, [&](const Element& candidate, const IdentityPath& at) {
        if (!below && candidate.kind() == ElementKind::textField) {
            below = ElementHandle(host_, at);
        }
    });
    if (!below) {
        fail("no text field at, above or below " + element.path().toString());
    }
    return *below;
}

// Sets the text once per UTF-8 character and renders after each, as if keys were pressed one by
// one. The binding is passed by value so that it outlives those renders. Empty input changes
// nothing and does not render.
void Driver::typeInto(Binding<std::string> text, std::string_view characters) {
    size_t start = 0;
    while (start < characters.size()) {
        size_t end = start + 1;
        // Bytes of the form 10xxxxxx continue a character. For "é", the bytes C3 A9, end moves
        // from 1 to 2, because A9 & C0 is 80, and both bytes are set together.
        while (end < characters.size() && (static_cast<unsigned char>(characters[end]) & 0xC0) == 0x80) {
            ++end;
        }
        // The text is read back each time, so a change made by the binding or by a render between
        // two characters is kept.
        text.set(text.get() + std::string(characters.substr(start, end - start)));
        host_.render();
        start = end;
    }
}

// Adds to the text already there. A disabled field ignores the input without an error.
void Driver::type(const ElementHandle& field, std::string_view characters) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearestField(field);
    if (isEnabled(target)) {
        typeInto(target.element().spec<TextFieldSpec>().text, characters);
    }
}

// Sets the whole text in one step with one render, where type() goes character by character.
void Driver::replaceText(const ElementHandle& field, std::string text) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearestField(field);
    if (isEnabled(target)) {
        target.element().spec<TextFieldSpec>().text.set(std::move(text));
        host_.render();
    }
}

void Driver::submit(const ElementHandle& field) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const ElementHandle target = nearestField(field);
    const std::vector<const Element*> chain = resolve(host_, target.path());
    // The innermost OnSubmit from the field upwards takes the submit. The search ends there even
    // if its action is empty.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const auto* submit = (*it)->modifier<OnSubmit>()) {
            if (submit->action) {
                submit->action();
            }
            break;
        }
    }
    host_.render();
}

// Types into the one search field of the top layer: the last open presentation, or the whole tree
// when none is open.
void Driver::search(std::string_view characters) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const auto& presentations = internal::HostAccess::core(host_).presentations();
    // The slash ends the key, so that a layer "a/b" does not also take in paths below "a/bc".
    const std::string layer = presentations.empty() ? std::string() : presentations.back()->key + "/";
    std::vector<ElementHandle> fields;
    for (const ElementHandle& found : collect([](const Element& e) { return e.modifier<Searchable>() != nullptr; })) {
        const std::string key = found.path().toString();
        const bool inLayer = layer.empty() || key.rfind(layer, 0) == 0;
        if (inLayer) {
            fields.push_back(found);
        }
    }
    if (fields.size() != 1) {
        fail(std::to_string(fields.size()) + " search fields on top where one was expected");
    }
    typeInto(fields.front().element().modifier<Searchable>()->text, characters);
}

AccessibilityNode Driver::accessibility(const ElementHandle& element) const {
    const Element& node = element.element();
    AccessibilityNode result;
    if (const auto* identifier = node.modifier<AccessibilityIdentifier>()) {
        result.identifier = identifier->identifier;
    }
    const auto* grouping = node.modifier<AccessibilityElement>();
    // Only texts, buttons and elements that combine their children take a label from their text;
    // the label of any other element is left unset here.
    if (node.kind() == ElementKind::text || node.kind() == ElementKind::button ||
        (grouping != nullptr && grouping->children == ChildBehavior::combine)) {
        result.label = internal::treeText(node);
    }
    // Comes after the text so that an explicit label replaces it.
    if (const auto* label = node.modifier<AccessibilityLabel>()) {
        result.label = label->label;
    }
    result.traits = node.kind() == ElementKind::button  ? ui::AccessibilityTraits::button
                    : node.kind() == ElementKind::text  ? ui::AccessibilityTraits::staticText
                    : node.kind() == ElementKind::image ? ui::AccessibilityTraits::image
                                                        : ui::AccessibilityTraits::none;
    // Added traits join the one given by the kind, so a text marked as a header would keep
    // staticText.
    for (const AccessibilityAddTraits* added : node.modifiersOf<AccessibilityAddTraits>()) {
        result.traits = result.traits | added->traits;
    }
    // Hiding is inherited: one true value on the element or any ancestor hides it, and a false
    // further in does not undo that.
    for (const Element* above : resolve(host_, element.path())) {
        for (const AccessibilityHidden* hidden : above->modifiersOf<AccessibilityHidden>()) {
            result.hidden = result.hidden || hidden->isHidden;
        }
    }
    return result;
}

void Driver::settle() {
    for (int round = 0; round < kMaxSettleRounds; ++round) {
        const size_t ran = dispatch::MainQueue::drain();
        host_.render();
        // All three must hold after the render, since rendering itself may queue blocks or leave
        // the host dirty. If round 1 runs three blocks, at least a second round is needed, one
        // that runs none.
        if (ran == 0 && !host_.isDirty() && dispatch::MainQueue::pendingCount() == 0) {
            return;
        }
    }
    fail("the main queue still receives blocks after " + std::to_string(kMaxSettleRounds) + " rounds");
}

// The clock moves by the whole amount at once, and settle() then runs the blocks, which see the
// final time.
void Driver::advance(ui::Seconds by) {
    clock_.advance(std::chrono::duration_cast<foundation::Clock::Uptime>(by));
    settle();
}

// The qualified name is needed because this method hides the free function.
std::string Driver::dump(DumpOptions options) const { return declarative::dump(host_, options); }

// Always throws. Callers count on it not returning, as find() does when it goes on to use
// found.front().
void Driver::fail(const std::string& message) const { throw std::logic_error(message + "\n" + dump()); }

}  // namespace platform::declarative
