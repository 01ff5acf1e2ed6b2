/*
 * Turns a declarative tree into nodes for a visitor, each with names, a description and ways to
 * act on it. Each visit function builds a TreeWalk of its own, with its own driver, and a visitor
 * that answers true stops it. A node's `press` and `type` act in two steps: calling one looks up
 * the target and returns the action, or an empty function when there is no target. The first step
 * uses the walk itself, so it must be taken during the visit; the returned action carries its own
 * copy of the driver.
 */
#include "TestSupport/HostRunner/DeclarativeTargets.h"

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/Clock.h"

#include <optional>
#include <vector>

namespace testsupport::screentargets {

namespace {

namespace dc = platform::declarative;
using platform::foundation::ManualClock;

// Decides both a node's `pressable` flag and which element a press resolves to, so a node of the
// tree marked pressable resolves to itself.
bool isPressableKind(dc::ElementKind kind) {
    return kind == dc::ElementKind::button || kind == dc::ElementKind::navigationLink ||
           kind == dc::ElementKind::toggle;
}

// The Searchable modifier makes a field of an element of whatever kind, so a container can be one
// too.
bool isField(const dc::Element& element) {
    return element.kind() == dc::ElementKind::textField || element.modifier<dc::Searchable>() != nullptr;
}

// The modifier is tested before the kind, so a searchable element reads "search field" whatever
// its kind is.
std::string kindWord(const dc::Element& element) {
    if (element.modifier<dc::Searchable>()) return "search field";
    switch (element.kind()) {
        case dc::ElementKind::button: return "button";
        case dc::ElementKind::navigationLink: return "link";
        case dc::ElementKind::toggle: return "toggle";
        case dc::ElementKind::textField: return "text field";
        case dc::ElementKind::text: return "text";
        default: return "element";
    }
}

// Holds references to the host and the visitor, so both must outlive the walk. The driver is a
// member, and the actions copy it rather than refer to it.
class TreeWalk {
public:
    TreeWalk(dc::Host& host, ManualClock& clock, const Visitor& visit)
        : host_(host), driver_(host, clock), visit_(visit) {}

    // The open presentations, topmost first: their buttons and content.
    bool presentations() {
        auto presented = driver_.presented();
        for (auto it = presented.rbegin(); it != presented.rend(); ++it) {
            const dc::PresentationHandle presentation = *it;
            for (const dc::ElementHandle& action : presentation.actions()) {
                Node node = named(action);
                node.pressable = true;
                node.description = describe("alert button", node.texts, node.identifiers);
                // The driver is told the choice by name, the identifier before the text:
                // identifiers {"remove"} with texts {"Delete"} gives "remove". An action without
                // either is still visited, with an empty choice.
                const std::string choice = !node.identifiers.empty() ? node.identifiers.front()
                                           : !node.texts.empty()     ? node.texts.front()
                                                                     : std::string();
                node.press = [this, presentation, choice]() -> std::function<void()> {
                    return [driver = driver_, presentation, choice]() mutable { driver.choose(presentation, choice); };
                };
                if (visit_(node)) return true;
            }
            // Other kinds of presentation offer their actions only. The ancestor list starts
            // empty, so a search upwards from inside a sheet stops at the sheet's content and does
            // not reach the screen under it.
            if (presentation.info().kind == dc::PresentationInfo::Kind::sheet) {
                std::vector<dc::ElementHandle> above;
                if (walk(presentation.content(), above)) return true;
            }
        }
        return false;
    }

    // The toolbar items of the deepest top screen on screen.
    bool toolbar() {
        for (const dc::ToolbarItem& item : driver_.toolbarItems()) {
            Node node;
            collectNames(item.content, node);
            // The item is tapped by name, so one without a name could not be addressed and is
            // passed over.
            if (node.identifiers.empty() && node.texts.empty()) continue;
            node.pressable = true;
            node.description = describe("toolbar item", node.texts, node.identifiers);
            const std::string name = !node.identifiers.empty() ? node.identifiers.front() : node.texts.front();
            node.press = [this, name]() -> std::function<void()> {
                return [driver = driver_, name]() mutable { driver.tapToolbarItem(name); };
            };
            if (visit_(node)) return true;
        }
        return false;
    }

    bool tree() {
        std::vector<dc::ElementHandle> above;
        return walk(driver_.root(), above);
    }

private:
    // Gathers the names of the whole subtree, an element's own before its children's. An item
    // labelled "Add" around the text "+" gives texts {"Add", "+"}, and without an identifier it is
    // tapped as "Add".
    static void collectNames(const dc::Element& element, Node& node) {
        if (const auto* identifier = element.modifier<dc::AccessibilityIdentifier>()) {
            node.identifiers.push_back(identifier->identifier);
        }
        if (const auto* label = element.modifier<dc::AccessibilityLabel>()) node.texts.push_back(label->label);
        if (element.kind() == dc::ElementKind::text) node.texts.push_back(element.spec<dc::TextSpec>().text);
        for (const dc::Element& child : element.children()) collectNames(child, node);
    }

    // Takes the names of this element alone, since walk() visits the children as nodes of their
    // own. A button, link or toggle adds the text the driver reports for it, a text field its
    // placeholder, and a searchable element its prompt and the fixed identifier "search". The same
    // words may therefore stand in `texts` twice.
    Node named(const dc::ElementHandle& handle) {
        const dc::Element& element = handle.element();
        Node node;
        if (const auto* identifier = element.modifier<dc::AccessibilityIdentifier>()) {
            node.identifiers.push_back(identifier->identifier);
        }
        if (const auto* label = element.modifier<dc::AccessibilityLabel>()) node.texts.push_back(label->label);
        if (element.kind() == dc::ElementKind::text) node.texts.push_back(element.spec<dc::TextSpec>().text);
        if (isPressableKind(element.kind())) node.texts.push_back(driver_.text(handle));
        if (element.kind() == dc::ElementKind::textField) {
            node.texts.push_back(element.spec<dc::TextFieldSpec>().placeholder);
        }
        if (const auto* search = element.modifier<dc::Searchable>()) {
            node.texts.push_back(search->prompt);
            node.identifiers.push_back("search");
        }
        return node;
    }

    // The first element at or below `handle` that `matches` accepts.
    static std::optional<dc::ElementHandle> firstBelow(const dc::ElementHandle& handle,
                                                       const std::function<bool(const dc::Element&)>& matches) {
        // Depth first, with the element before its children, so the first match in tree order
        // wins.
        if (matches(handle.element())) return handle;
        for (const dc::ElementHandle& child : handle.children()) {
            if (auto found = firstBelow(child, matches)) return found;
        }
        return std::nullopt;
    }

    // The nearest element at or above `handle` (`above` holds its ancestors, root first) that `matches`
    // accepts, else the first below it.
    static std::optional<dc::ElementHandle> nearest(const dc::ElementHandle& handle,
                                                    const std::vector<dc::ElementHandle>& above,
                                                    const std::function<bool(const dc::Element&)>& matches) {
        if (matches(handle.element())) return handle;
        // Read backwards, as the innermost ancestor stands last. For a text with ancestors {link,
        // stack, button}, the button is found before the link. Only when no ancestor matches is
        // the subtree searched, so a named row around two buttons presses the first.
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            if (matches(it->element())) return *it;
        }
        return firstBelow(handle, matches);
    }

    // `above` holds the ancestors of `handle`, root first, and is back to that state when false is
    // returned, so siblings see the same list. A true return skips the pop; the callers then
    // return as well and drop the list.
    bool walk(const dc::ElementHandle& handle, std::vector<dc::ElementHandle>& above) {
        const dc::Element& element = handle.element();
        Node node = named(handle);
        node.pressable = isPressableKind(element.kind());
        node.field = isField(element);
        // An element without a name is not shown to the visitor, but its children are still
        // walked.
        if (!node.identifiers.empty() || !node.texts.empty()) {
            std::vector<std::string> shown = node.texts;
            // An element known only by its identifier is described by the driver's text. That goes
            // into the copy alone; `node.texts` stays empty.
            if (shown.empty()) shown.push_back(driver_.text(handle));
            node.description = describe(kindWord(element), shown, node.identifiers);
            // Copied because `above` changes as the walk goes on, while the closures need the
            // ancestors of this element.
            const auto ancestors = above;
            node.press = [this, handle, ancestors]() -> std::function<void()> {
                const auto found =
                    nearest(handle, ancestors, [](const dc::Element& each) { return isPressableKind(each.kind()); });
                // Empty means nothing to press. `pressable` does not tell this: a text inside a
                // button has it false, yet its press resolves to the button.
                if (!found) return {};
                return [driver = driver_, target = *found]() mutable { driver.tap(target); };
            };
            node.type = [this, handle, ancestors]() -> std::function<void(std::string_view, Typing)> {
                const auto found = nearest(handle, ancestors, isField);
                if (!found) return {};
                // Tested first, so a text field that is also searchable is typed into through the
                // driver's search, which takes no target. The bound text is copied into the
                // action, which then does not depend on the element's modifier.
                if (const auto* search = found->element().modifier<dc::Searchable>()) {
                    return [driver = driver_, host = &host_, text = search->text](std::string_view typed,
                                                                                  Typing typing) mutable {
                        // The bound text is emptied and the host rendered before the search, so
                        // that the driver meets a tree already built with the empty text.
                        if (typing == Typing::replace) {
                            text.set("");
                            host->render();
                        }
                        driver.search(typed);
                    };
                }
                return [driver = driver_, target = *found](std::string_view typed, Typing typing) mutable {
                    if (typing == Typing::replace) {
                        driver.replaceText(target, std::string(typed));
                    } else {
                        // Here the driver types without the field being cleared first.
                        driver.type(target, typed);
                    }
                };
            };
            if (visit_(node)) return true;
        }
        above.push_back(handle);
        for (const dc::ElementHandle& child : handle.children()) {
            if (walk(child, above)) return true;
        }
        above.pop_back();
        return false;
    }

    dc::Host& host_;
    dc::Driver driver_;
    const Visitor& visit_;
};

}  // namespace

// The temporary walk lives until the return statement is done, which covers the calls of `visit`
// but nothing after them.
bool visitPresentations(dc::Host& host, ManualClock& clock, const Visitor& visit) {
    return TreeWalk(host, clock, visit).presentations();
}

bool visitToolbar(dc::Host& host, ManualClock& clock, const Visitor& visit) {
    return TreeWalk(host, clock, visit).toolbar();
}

bool visitTree(dc::Host& host, ManualClock& clock, const Visitor& visit) { return TreeWalk(host, clock, visit).tree(); }

}  // namespace testsupport::screentargets
