// Finds elements of one host and acts like a user on them. Interactions run the handler, then render the host
// at once; they never drain the main queue (settle() does), so "only after a drain" stays assertable.
// Finders read the tree of the latest render; a finder that fails throws std::logic_error with the dump.
//
// Thread safety: main thread only, like the host.
#pragma once

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/IdentityPath.h"
#include "Platform/Declarative/InputValues.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/ScreenValues.h"
#include "Platform/Declarative/PresentationValues.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace platform::foundation {
class ManualClock;
}

namespace platform::declarative {

class Host;

// An element by identity, resolved again on every use, so it follows the element across renders.
class PLATFORM_DECLARATIVE_EXPORT ElementHandle {
public:
    ElementHandle(const Host& host, IdentityPath path);

    // The element now at this identity; throws std::logic_error with the dump when it left the tree.
    const Element& element() const;
    const IdentityPath& path() const { return path_; }
    // REQUIRES: not the root.
    ElementHandle parent() const;
    std::vector<ElementHandle> children() const;

private:
    const Host* host_;
    IdentityPath path_;
};

// An open sheet, alert or dialog as it was when the driver listed it; its elements resolve again on use.
class PLATFORM_DECLARATIVE_EXPORT PresentationHandle {
public:
    PresentationHandle(const Host& host, PresentationInfo info);

    const PresentationInfo& info() const { return info_; }
    // A sheet's content; throws when the presentation has closed.
    ElementHandle content() const;
    // An alert's or dialog's buttons, in order; throws when the presentation has closed.
    std::vector<ElementHandle> actions() const;

private:
    const Host* host_;
    PresentationInfo info_;
};

// What assistive technology reads for an element: its label (its accessibility label, else the texts of a
// text, a button or an element that combines its children), identifier, traits (its kind's and those added) and whether it or an
// ancestor is hidden.
struct AccessibilityNode {
    std::optional<std::string> label, identifier;
    ui::AccessibilityTraits traits = ui::AccessibilityTraits::none;
    bool hidden = false;
};

// The text style of an element after inheritance: the nearest declaration wins; on one element the first
// declared (innermost) one. The background is the element's own.
struct ResolvedStyle {
    ui::Font font = ui::Font::style(ui::TextStyle::body);
    std::optional<ui::Color> foreground, background;
    std::optional<int> lineLimit;
    double lineSpacing = 0;
    TextAlignment alignment = TextAlignment::leading;
};

class PLATFORM_DECLARATIVE_EXPORT Driver {
public:
    // REQUIRES: `host` and `clock` outlive the driver; `clock` is the one dispatch timers follow.
    Driver(Host& host, foundation::ManualClock& clock);

    ElementHandle root() const;
    // The one element with that accessibility identifier; throws when there is none or more than one.
    // find, findIfAny and findText look among the built elements, then, when none is there, scroll the lazy
    // containers as a user would (scrollUntil); findAll and the other finders read only what is built.
    ElementHandle find(std::string_view accessibilityIdentifier) const;
    std::optional<ElementHandle> findIfAny(std::string_view accessibilityIdentifier) const;
    std::vector<ElementHandle> findAll(std::string_view accessibilityIdentifier) const;
    std::vector<ElementHandle> findAll(ElementKind kind) const;
    // Component boundaries of type C, in tree order.
    template <class C>
    std::vector<ElementHandle> findComponents() const {
        return findComponents(std::type_index(typeid(C)));
    }
    std::vector<ElementHandle> findComponents(std::type_index type) const;
    // The first text element (in reading order) whose own text equals `text`; throws when there is none.
    ElementHandle findText(std::string_view text) const;
    // Elements with that identifier inside `scope` (itself included).
    std::vector<ElementHandle> within(const ElementHandle& scope, std::string_view accessibilityIdentifier) const;

    // The texts of the subtree in reading order, joined by " ".
    std::string text(const ElementHandle& element) const;
    ResolvedStyle style(const ElementHandle& element) const;
    // False when the element or an ancestor is under `.disabled(true)`.
    bool isEnabled(const ElementHandle& element) const;

    // Taps the nearest button, navigation link or toggle at or above the element, then renders: a button runs
    // its action, a link pushes its destination (made now) onto the nearest navigation stack, a toggle flips
    // its binding. A disabled one does nothing. Throws when there is none, or for a link outside a stack.
    void tap(const ElementHandle& element);
    // Holds the nearest button down (a custom style draws it pressed), then renders; nothing when disabled.
    void press(const ElementHandle& button);
    // Lets it go: drawn unpressed, its action runs, then renders.
    void release(const ElementHandle& button);
    // Runs the nearest refreshable action: at or above `scope`, else the first below it; then renders.
    // Throws when there is none.
    void pullToRefresh(const ElementHandle& scope);

    // Navigation (Navigation.h). back() pops the deepest navigation stack on screen that has a pushed screen;
    // throws when there is none. The title and toolbar are those of the deepest top screen on screen.
    void back();
    std::optional<std::string> navigationTitle() const;
    std::optional<TitleDisplayMode> navigationTitleDisplayMode() const;
    std::vector<ToolbarItem> toolbarItems() const;
    // Runs the button with that identifier or text among the toolbar items (menu items included), then
    // renders; a disabled one does nothing. Throws when there is none.
    void tapToolbarItem(std::string_view identifierOrTitle);
    // The texts of the items of the nearest context menu at or above the element; throws when there is none.
    std::vector<std::string> contextMenu(const ElementHandle& element) const;
    // Runs the item with that identifier or text of that context menu, then renders; throws when missing.
    void chooseFromContextMenu(const ElementHandle& element, std::string_view identifierOrTitle);
    // Writes `tag` to the nearest picker at or above the element, then renders. Throws when the picker has
    // no option with that tag; a disabled picker does nothing.
    void select(const ElementHandle& picker, const AnyValue& tag);
    // Expands or collapses the nearest disclosure group at or above the element, then renders.
    void expand(const ElementHandle& disclosure, bool expanded = true);
    // The size the layout gave the element, for geometry readers and the preferences they report; then
    // renders.
    void setMeasuredSize(const ElementHandle& element, ui::Size size);
    // Open sheets, alerts and dialogs, outermost first. Finders also search their content, after the tree.
    std::vector<PresentationHandle> presented() const;
    // Chooses the alert's or dialog's button with that accessibility identifier or text: the presentation
    // closes (a render), then the button's action runs (another render). A disabled button does nothing.
    // Throws when the presentation has closed or has no such button.
    void choose(const PresentationHandle& presentation, std::string_view buttonTitleOrIdentifier);
    // A user's swipe down or tap outside: the presentation closes (a render); an alert or dialog then runs
    // its cancel button's action, if it declares one (another render). Throws when it has closed.
    void dismiss(const PresentationHandle& presentation);

    // Scrolls the nearest lazy container at or above the element (a list, a form, a scroll view's lazy
    // stack, or a scroll view holding one) to `offset` points from its top (clamped to its rows), then
    // renders: rows that come into its window are built, rows that leave it get onDisappear. Throws when
    // there is none.
    void scroll(const ElementHandle& element, double offset);
    // Scrolls each lazy container that did not build all its rows, in tree order, from its top a window at
    // a time, rendering after each step, until `found()` is true (true, the container left where it was
    // found); a container that never shows it goes back to its offset (false when none does).
    bool scrollUntil(const std::function<bool()>& found) const;

    // Reveals the row's swipe buttons on `edge`, in order (empty when none); tap() performs one.
    std::vector<ElementHandle> swipeActions(const ElementHandle& row, HorizontalEdge edge) const;
    // Swipes the row all the way: performs its first button on `edge` when the row allows a full swipe
    // there, else does nothing.
    void fullSwipe(const ElementHandle& row, HorizontalEdge edge);

    // Types into the text field at, above or else below `field`: one binding write and one render per
    // character (UTF-8). A disabled field takes nothing. Throws when there is no field.
    void type(const ElementHandle& field, std::string_view characters);
    // Replaces the field's whole text: one write, one render.
    void replaceText(const ElementHandle& field, std::string text);
    // Submits the field: runs the nearest onSubmit at or above it (nothing when none), then renders.
    void submit(const ElementHandle& field);
    // Types into the search field of the top layer (the topmost presentation's content, else the tree):
    // one write and one render per character. Throws unless there is exactly one there.
    void search(std::string_view characters);

    AccessibilityNode accessibility(const ElementHandle& element) const;

    // Drains the main queue and renders, until both are idle (at most 1,000 rounds, then throws).
    void settle();
    // Advances the clock by `by` (due timers post their blocks), then settle().
    void advance(ui::Seconds by);

    std::string dump(DumpOptions options = {}) const;

private:
    std::vector<ElementHandle> collect(const std::function<bool(const Element&)>& matches) const;
    // collect(), scrolling when nothing built matches.
    std::vector<ElementHandle> collectScrolling(const std::function<bool(const Element&)>& matches) const;
    ElementHandle nearestButton(const ElementHandle& element) const;
    // The nearest element at or above `element` whose kind `matches` accepts; throws with `what` otherwise.
    ElementHandle nearest(const ElementHandle& element, const std::function<bool(const Element&)>& matches,
                          const std::string& what) const;
    void follow(const ElementHandle& link);
    ElementHandle nearestField(const ElementHandle& element) const;
    // Takes the binding by value: each render replaces the element that held it.
    void typeInto(Binding<std::string> text, std::string_view characters);
    [[noreturn]] void fail(const std::string& message) const;

    Host& host_;
    foundation::ManualClock& clock_;
};

}  // namespace platform::declarative
