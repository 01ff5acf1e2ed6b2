#include "TestSupport/HostRunner/ScreenTargets.h"

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::ManualClock;

constexpr size_t kCandidateLines = 6;

// A name as given: a text in double quotes, else any name.
struct Name {
    std::string key;
    bool textOnly = false;
};

Name parse(std::string_view target) {
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
        return {std::string(target.substr(1, target.size() - 2)), true};
    }
    return {std::string(target), false};
}

// Something on the screen with the names it answers to and what a tap or typing does to it.
struct Node {
    std::vector<std::string> identifiers, texts;
    std::string description;
    // Whether the node itself is pressable or a field (a candidate to name when nothing matches).
    bool pressable = false, field = false;
    // What pressing it does (itself or its nearest pressable); empty when nothing can be pressed there.
    std::function<std::function<void()>()> press;
    // What typing does: appends the text, or first empties the field.
    std::function<std::function<void(std::string_view, Typing)>()> type;

    bool answers(const Name& name) const {
        const auto has = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), name.key) != names.end();
        };
        return has(texts) || (!name.textOnly && has(identifiers));
    }
};

// Visits nodes in the order a person sees them; a visitor's true ends the walk.
using Visitor = std::function<bool(const Node&)>;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string describe(const std::string& kind, const std::vector<std::string>& texts,
                     const std::vector<std::string>& identifiers) {
    std::string line = kind;
    if (!texts.empty() && !texts.front().empty()) line += " " + quoted(texts.front());
    if (!identifiers.empty()) line += " [" + identifiers.front() + "]";
    return line;
}

// --- Declarative trees ---

bool isPressableKind(dc::ElementKind kind) {
    return kind == dc::ElementKind::button || kind == dc::ElementKind::navigationLink || kind == dc::ElementKind::toggle;
}

bool isField(const dc::Element& element) {
    return element.kind() == dc::ElementKind::textField || element.modifier<dc::Searchable>() != nullptr;
}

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
                const std::string choice = !node.identifiers.empty() ? node.identifiers.front()
                                           : !node.texts.empty()     ? node.texts.front()
                                                                     : std::string();
                node.press = [this, presentation, choice]() -> std::function<void()> {
                    return [driver = driver_, presentation, choice]() mutable { driver.choose(presentation, choice); };
                };
                if (visit_(node)) return true;
            }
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
    static void collectNames(const dc::Element& element, Node& node) {
        if (const auto* identifier = element.modifier<dc::AccessibilityIdentifier>()) {
            node.identifiers.push_back(identifier->identifier);
        }
        if (const auto* label = element.modifier<dc::AccessibilityLabel>()) node.texts.push_back(label->label);
        if (element.kind() == dc::ElementKind::text) node.texts.push_back(element.spec<dc::TextSpec>().text);
        for (const dc::Element& child : element.children()) collectNames(child, node);
    }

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
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            if (matches(it->element())) return *it;
        }
        return firstBelow(handle, matches);
    }

    bool walk(const dc::ElementHandle& handle, std::vector<dc::ElementHandle>& above) {
        const dc::Element& element = handle.element();
        Node node = named(handle);
        node.pressable = isPressableKind(element.kind());
        node.field = isField(element);
        if (!node.identifiers.empty() || !node.texts.empty()) {
            std::vector<std::string> shown = node.texts;
            if (shown.empty()) shown.push_back(driver_.text(handle));
            node.description = describe(kindWord(element), shown, node.identifiers);
            const auto ancestors = above;
            node.press = [this, handle, ancestors]() -> std::function<void()> {
                const auto found = nearest(handle, ancestors, [](const dc::Element& each) { return isPressableKind(each.kind()); });
                if (!found) return {};
                return [driver = driver_, target = *found]() mutable { driver.tap(target); };
            };
            node.type = [this, handle, ancestors]() -> std::function<void(std::string_view, Typing)> {
                const auto found = nearest(handle, ancestors, isField);
                if (!found) return {};
                if (const auto* search = found->element().modifier<dc::Searchable>()) {
                    return [driver = driver_, host = &host_, text = search->text](std::string_view typed,
                                                                                 Typing typing) mutable {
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

// --- Imperative views ---

bool isShown(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

bool hasTapRecognizer(const ui::View& view) {
    return std::any_of(view.gestureRecognizers().begin(), view.gestureRecognizers().end(), [](const auto& each) {
        return each->isEnabled() && dynamic_cast<const ui::TapGestureRecognizer*>(each.get());
    });
}

bool isPressableView(const ui::View& view) {
    return dynamic_cast<const ui::Control*>(&view) || dynamic_cast<const ui::TableViewCell*>(&view) ||
           hasTapRecognizer(view);
}

std::string ownText(const ui::View& view) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text().value_or("");
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        return button->title(ui::ControlState::normal).value_or("");
    }
    return {};
}

// The texts of the labels inside a pressable view, not those of pressable views inside it.
void innerTexts(const ui::View& view, std::vector<std::string>& into) {
    for (const auto& subview : view.subviews()) {
        if (!isShown(*subview) || isPressableView(*subview)) continue;
        if (const std::string text = ownText(*subview); !text.empty()) into.push_back(text);
        innerTexts(*subview, into);
    }
}

ui::View* firstPressableInside(ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (!isShown(*subview)) continue;
        if (isPressableView(*subview)) return subview.get();
        if (auto* found = firstPressableInside(*subview)) return found;
    }
    return nullptr;
}

void pressView(ui::View& view) {
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(&view)) {
        auto table = std::dynamic_pointer_cast<ui::TableView>(cell->superview());
        const auto path = table ? table->indexPath(*cell) : std::nullopt;
        if (!path) throw std::logic_error(cell->debugName() + " shows no row of a table");
        if (!table->allowsSelection) return;
        table->selectRow(*path, false);
        if (auto delegate = table->tableDelegate.lock()) delegate->didSelectRow(*table, *path);
        return;
    }
    if (auto* toggle = dynamic_cast<ui::Switch*>(&view)) {
        if (!toggle->isEnabled()) return;
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActions(ui::ControlEvents::valueChanged);
        return;
    }
    if (auto* control = dynamic_cast<ui::Control*>(&view)) {
        if (!control->isEnabled()) return;
        control->setHighlighted(true);
        control->sendActions(ui::ControlEvents::touchDown);
        control->setHighlighted(false);
        control->sendActions(ui::ControlEvents::touchUpInside);
        return;
    }
    const ui::Touch touch{view.weak_from_this(), view.convert(ui::Point{view.bounds().midX(), view.bounds().midY()}, nullptr)};
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (recognizer->isEnabled() && dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get())) {
            recognizer->drive(ui::GestureState::ended, touch);
        }
    }
}

std::string viewKind(const ui::View& view) {
    if (dynamic_cast<const ui::TableViewCell*>(&view)) return "row";
    if (dynamic_cast<const ui::Switch*>(&view)) return "switch";
    if (dynamic_cast<const ui::Control*>(&view)) return "button";
    if (dynamic_cast<const ui::TextView*>(&view)) return "text view";
    return view.debugName();
}

class Screen {
public:
    Screen(const ui::Window& window, ManualClock& clock, const Visitor& visit)
        : window_(window), clock_(clock), visit_(visit) {
        if (auto root = window.rootViewController()) coverScreens(*root);
    }

    void walk() {
        for (const auto& layer : layers()) {
            if (walkLayer(layer)) return;
        }
    }

    // Scrolls the lazy lists of each layer's declarative trees, topmost layer first, as a person scrolls to
    // look for a row, until the visitor takes one of the rows built on the way; false when none does.
    bool scrollToFind() {
        for (const auto& layer : layers()) {
            std::vector<std::shared_ptr<dc::HostingView>> hosts;
            collectHosting(layer.root, hosts);
            for (const auto& hosting : hosts) {
                const dc::Driver driver(hosting->host(), clock_);
                if (driver.scrollUntil([&] { return TreeWalk(hosting->host(), clock_, visit_).tree(); })) return true;
            }
        }
        return false;
    }

private:
    struct Layer {
        std::shared_ptr<ui::ViewController> controller;
        std::shared_ptr<ui::View> root;
    };

    // The views of screens under their navigation controller's top one, and of tabs not selected.
    void coverScreens(const ui::ViewController& controller) {
        const auto* navigation = dynamic_cast<const ui::NavigationController*>(&controller);
        const auto* tabs = dynamic_cast<const ui::TabBarController*>(&controller);
        for (const auto& child : controller.children()) {
            const bool covered = (navigation && child != navigation->topViewController()) ||
                                 (tabs && child != tabs->selectedViewController());
            if (covered && child->isViewLoaded()) covered_.insert(child->view().get());
            coverScreens(*child);
        }
        if (auto presented = controller.presentedViewController(); presented && !controller.parent()) {
            coverScreens(*presented);
        }
    }

    // The presented screens, topmost first, down to the root (none under a full-screen presentation).
    std::vector<Layer> layers() const {
        std::vector<Layer> chain;
        for (auto each = window_.topPresentedController(); each && each != window_.rootViewController();
             each = each->presentingViewController()) {
            const auto presentation = each->presentationController();
            auto root = presentation && presentation->containerView() ? presentation->containerView() : each->view();
            chain.push_back({each, root});
            if (each->modalPresentationStyle() == ui::ModalPresentationStyle::fullScreen && !each->isBeingPresented()) {
                return chain;
            }
        }
        if (auto root = window_.rootViewController()) chain.push_back({root, root->view()});
        return chain;
    }

    void collectHosting(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<dc::HostingView>>& into) const {
        if (!isShown(*view) || covered_.count(view.get())) return;
        if (auto hosting = std::dynamic_pointer_cast<dc::HostingView>(view)) into.push_back(hosting);
        for (const auto& subview : view->subviews()) collectHosting(subview, into);
    }

    void collectNavigations(const std::shared_ptr<ui::ViewController>& controller,
                            std::vector<std::shared_ptr<ui::NavigationController>>& into) const {
        if (!controller) return;
        if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
            into.push_back(navigation);
            collectNavigations(navigation->topViewController(), into);
            return;
        }
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
            collectNavigations(tabs->selectedViewController(), into);
            return;
        }
        for (const auto& child : controller->children()) collectNavigations(child, into);
    }

    bool walkLayer(const Layer& layer) {
        std::vector<std::shared_ptr<dc::HostingView>> hosts;
        collectHosting(layer.root, hosts);
        for (const auto& hosting : hosts) {
            if (TreeWalk(hosting->host(), clock_, visit_).presentations()) return true;
        }
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(layer.controller)) {
            for (const auto& action : alert->actions()) {
                Node node;
                node.texts.push_back(action->title());
                node.pressable = true;
                node.description = "alert action " + quoted(action->title());
                node.press = [alert, action]() -> std::function<void()> {
                    if (!action->isEnabled) return {};
                    return [alert, action] { alert->dismiss(true, [action] { action->invokeHandler(); }); };
                };
                if (visit_(node)) return true;
            }
        }
        std::vector<std::shared_ptr<ui::NavigationController>> navigations;
        collectNavigations(layer.controller, navigations);
        for (const auto& navigation : navigations) {
            if (navigation->navigationBar().isHidden() || !navigation->topViewController()) continue;
            const auto& item = navigation->topViewController()->navigationItem();
            for (const auto* items : {&item.leftBarButtonItems, &item.rightBarButtonItems}) {
                for (const auto& button : *items) {
                    Node node;
                    if (!button->accessibilityIdentifier.empty()) node.identifiers.push_back(button->accessibilityIdentifier);
                    if (!button->accessibilityLabel.empty()) node.texts.push_back(button->accessibilityLabel);
                    if (button->title && !button->title->empty()) node.texts.push_back(*button->title);
                    node.pressable = true;
                    node.description = describe("bar button", node.texts, node.identifiers);
                    node.press = [button]() -> std::function<void()> { return [button] { button->trigger(); }; };
                    if (visit_(node)) return true;
                }
            }
        }
        for (const auto& hosting : hosts) {
            if (TreeWalk(hosting->host(), clock_, visit_).toolbar()) return true;
        }
        std::vector<ui::View*> above;
        return walkViews(*layer.root, above);
    }

    bool walkViews(ui::View& view, std::vector<ui::View*>& above) {
        if (!isShown(view) || covered_.count(&view)) return false;
        Node node;
        if (const auto& identifier = view.accessibility().identifier) node.identifiers.push_back(*identifier);
        if (const auto& label = view.accessibility().label) node.texts.push_back(*label);
        if (const std::string text = ownText(view); !text.empty()) node.texts.push_back(text);
        node.pressable = isPressableView(view);
        if (node.pressable) innerTexts(view, node.texts);
        auto* text = dynamic_cast<ui::TextView*>(&view);
        node.field = text && text->isEditable;
        if (!node.identifiers.empty() || !node.texts.empty()) {
            node.description = describe(viewKind(view), node.texts, node.identifiers);
            node.press = [&view, ancestors = above]() -> std::function<void()> {
                ui::View* target = isPressableView(view) ? &view : firstPressableInside(view);
                for (auto it = ancestors.rbegin(); !target && it != ancestors.rend(); ++it) {
                    if (isPressableView(**it)) target = *it;
                }
                if (!target) return {};
                return [target] { pressView(*target); };
            };
            if (node.field) {
                node.type = [text]() -> std::function<void(std::string_view, Typing)> {
                    return [text](std::string_view typed, Typing typing) {
                        if (!text->becomeFirstResponder()) throw std::runtime_error(text->debugName() + " is not editable");
                        if (typing == Typing::replace) text->setText("");
                        for (size_t start = 0; start < typed.size();) {
                            size_t end = start + 1;
                            while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
                            text->insertText(typed.substr(start, end - start));
                            start = end;
                        }
                    };
                };
            }
            if (visit_(node)) return true;
        }
        if (auto* hosting = dynamic_cast<dc::HostingView*>(&view)) {
            if (TreeWalk(hosting->host(), clock_, visit_).tree()) return true;
        }
        above.push_back(&view);
        for (const auto& subview : view.subviews()) {
            if (walkViews(*subview, above)) return true;
        }
        above.pop_back();
        return false;
    }

    const ui::Window& window_;
    ManualClock& clock_;
    const Visitor& visit_;
    std::set<const ui::View*> covered_;
};

// How far `name` is from `key`: 0 the same, small for one inside the other or a few edits apart.
double distance(const std::string& key, const std::string& name) {
    std::string a = key, b = name;
    const auto lower = [](std::string& text) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    if (a == b) return 0;
    if (!a.empty() && !b.empty() && (b.find(a) != std::string::npos || a.find(b) != std::string::npos)) return 0.5;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t previous = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = previous;
        }
    }
    return 1 + double(row[b.size()]) / double(std::max<size_t>(std::max(a.size(), b.size()), 1));
}

// "nothing to tap is named X; nearest:" and a few candidates, closest first.
std::string nearestCandidates(const std::string& what, const Name& name, std::vector<Node> candidates) {
    std::vector<std::pair<double, std::string>> ranked;
    std::set<std::string> seen;
    for (const Node& node : candidates) {
        // What has no name cannot be named in a tap either.
        const auto named = [](const std::vector<std::string>& names) {
            return std::any_of(names.begin(), names.end(), [](const std::string& each) { return !each.empty(); });
        };
        if (!named(node.identifiers) && !named(node.texts)) continue;
        if (!seen.insert(node.description).second) continue;
        double best = 3;
        for (const auto* names : {&node.identifiers, &node.texts}) {
            for (const std::string& each : *names) best = std::min(best, distance(name.key, each));
        }
        ranked.emplace_back(best, node.description);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = "nothing to " + what + " is named " + (name.textOnly ? quoted(name.key) : name.key);
    if (ranked.empty()) return message + " (nothing on the screen takes it)";
    message += "; nearest:";
    for (size_t index = 0; index < ranked.size() && index < kCandidateLines; ++index) message += "\n  " + ranked[index].second;
    return message;
}

}  // namespace

void pressTarget(const ui::Window& window, std::string_view target, ManualClock& clock) {
    const Name name = parse(target);
    std::function<void()> press;
    std::vector<Node> candidates;
    const Visitor visit = [&](const Node& node) {
        if (node.pressable) candidates.push_back(node);
        if (!node.answers(name) || !node.press) return false;
        press = node.press();
        return bool(press);
    };
    Screen(window, clock, visit).walk();
    if (!press) {
        // A row of a long list may not be built yet: scroll to it.
        auto shown = std::move(candidates);
        Screen(window, clock, visit).scrollToFind();
        if (!press) throw std::runtime_error(nearestCandidates("tap", name, std::move(shown)));
    }
    press();
}

void typeIntoTarget(const ui::Window& window, std::string_view target, std::string_view text, ManualClock& clock,
                    Typing typing) {
    const Name name = parse(target);
    std::function<void(std::string_view, Typing)> type;
    std::vector<Node> candidates;
    const Visitor visit = [&](const Node& node) {
        if (node.field) candidates.push_back(node);
        if (!node.answers(name) || !node.type) return false;
        type = node.type();
        return bool(type);
    };
    Screen(window, clock, visit).walk();
    if (!type) throw std::runtime_error(nearestCandidates("type into", name, std::move(candidates)));
    type(text, typing);
}

bool showsTarget(const ui::Window& window, std::string_view target) {
    const Name name = parse(target);
    ManualClock clock;
    bool found = false;
    const Visitor visit = [&](const Node& node) { return found = node.answers(name); };
    Screen(window, clock, visit).walk();
    return found || Screen(window, clock, visit).scrollToFind();
}

}  // namespace testsupport
