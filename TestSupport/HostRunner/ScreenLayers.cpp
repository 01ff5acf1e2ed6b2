/*
 * Turns a window into a run of nodes offered one by one to a visitor, and stops at the first one
 * it takes. Construction records the views of covered screens; the presentation chain is then
 * listed from the top, and each layer's parts are offered in turn. The scrolling entry uses the
 * same layers and covered set but goes through the declarative trees only. A true from the visitor
 * is passed straight up through each level, which is what ends the search.
 */
#include "TestSupport/HostRunner/ScreenLayers.h"

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "TestSupport/HostRunner/DeclarativeTargets.h"
#include "TestSupport/HostRunner/ViewTargets.h"

#include <memory>
#include <set>
#include <vector>

namespace testsupport::screentargets {

namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::ManualClock;

// Made for one search and dropped: it holds references to the caller's window, clock and visitor,
// and the covered set is a snapshot taken in the constructor, so a screen that changes later needs
// a new Screen.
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
                // Each check visits the whole tree again from its host, so the visitor can be
                // offered the same node several times during one scroll.
                if (driver.scrollUntil([&] { return visitTree(hosting->host(), clock_, visit_); })) return true;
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
            // With a stack of A, B and C where C is on top, A and B are covered; with three tabs,
            // the two not selected are.
            const bool covered = (navigation && child != navigation->topViewController()) ||
                                 (tabs && child != tabs->selectedViewController());
            // A view that is not loaded is not asked for; only loaded ones can turn up in the walk
            // and need leaving out.
            if (covered && child->isViewLoaded()) covered_.insert(child->view().get());
            coverScreens(*child);
        }
        // Presentations are followed only from a controller without a parent, so contained
        // children do not start the same chain again.
        if (auto presented = controller.presentedViewController(); presented && !controller.parent()) {
            coverScreens(*presented);
        }
    }

    // The presented screens, topmost first, down to the root (none under a full-screen presentation).
    std::vector<Layer> layers() const {
        std::vector<Layer> chain;
        // Climbs down from the topmost controller by its presenter. The root ends the loop and is
        // added after it, so it is a layer even when nothing is presented.
        for (auto each = window_.topPresentedController(); each && each != window_.rootViewController();
             each = each->presentingViewController()) {
            const auto presentation = each->presentationController();
            // The container view is preferred to the controller's own view, so that what the
            // presentation puts around the screen is searched as well.
            auto root = presentation && presentation->containerView() ? presentation->containerView() : each->view();
            chain.push_back({each, root});
            // A full-screen presentation hides what is under it only once it has finished
            // appearing. If root R presents full-screen F and F presents sheet S, the layers are
            // S, F; while F is still being presented they are S, F, R.
            if (each->modalPresentationStyle() == ui::ModalPresentationStyle::fullScreen && !each->isBeingPresented()) {
                return chain;
            }
        }
        if (auto root = window_.rootViewController()) chain.push_back({root, root->view()});
        return chain;
    }

    void collectHosting(const std::shared_ptr<ui::View>& view,
                        std::vector<std::shared_ptr<dc::HostingView>>& into) const {
        // A hidden or covered view cuts off its whole subtree, so recording a covered screen's top
        // view is enough.
        if (!isShown(*view) || covered_.count(view.get())) return;
        if (auto hosting = std::dynamic_pointer_cast<dc::HostingView>(view)) into.push_back(hosting);
        for (const auto& subview : view->subviews()) collectHosting(subview, into);
    }

    // Follows only the branch in sight: a navigation controller's top screen, a tab controller's
    // selected one, and all children of other containers. An outer navigation controller comes
    // before one nested in it.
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

    // The order here decides which of several matches wins: presentations, alert actions, bar
    // buttons, toolbar items, then the views. True means the visitor took a node.
    bool walkLayer(const Layer& layer) {
        std::vector<std::shared_ptr<dc::HostingView>> hosts;
        collectHosting(layer.root, hosts);
        for (const auto& hosting : hosts) {
            if (visitPresentations(hosting->host(), clock_, visit_)) return true;
        }
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(layer.controller)) {
            for (const auto& action : alert->actions()) {
                Node node;
                node.texts.push_back(action->title());
                node.pressable = true;
                node.description = "alert action " + quoted(action->title());
                node.press = [alert, action]() -> std::function<void()> {
                    // Pressing has two steps: press() answers the action to run, or an empty
                    // function when there is none. A disabled action answers empty, so a visitor
                    // can go on to a later match.
                    if (!action->isEnabled) return {};
                    // The handler runs as the dismissal's completion, so it finds the alert
                    // already gone. The captured pointers keep alert and action alive after the
                    // walk, when the caller runs this.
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
                    if (!button->accessibilityIdentifier.empty())
                        node.identifiers.push_back(button->accessibilityIdentifier);
                    // Label and title are both kept, label first: a button labelled "Add" and
                    // titled "+" carries the two texts.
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
            if (visitToolbar(hosting->host(), clock_, visit_)) return true;
        }
        std::vector<ui::View*> above;
        return walkViews(*layer.root, above);
    }

    // `above` holds the ancestors of `view`, outermost first: for a label in a row in the root it
    // is root, row. The view is pushed only after its own node is made, and popped once its
    // subviews are done; an early true leaves it unpopped, as the walk ends there.
    bool walkViews(ui::View& view, std::vector<ui::View*>& above) {
        if (!isShown(view) || covered_.count(&view)) return false;
        // A view without identifier or text is not offered, but its subviews still are.
        if (const Node node = viewNode(view, above); !node.identifiers.empty() || !node.texts.empty()) {
            if (visit_(node)) return true;
        }
        if (auto* hosting = dynamic_cast<dc::HostingView*>(&view)) {
            if (visitTree(hosting->host(), clock_, visit_)) return true;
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
    // Compared by address only, never dereferenced or owned.
    std::set<const ui::View*> covered_;
};

}  // namespace

void visitScreen(const ui::Window& window, ManualClock& clock, const Visitor& visit) {
    Screen(window, clock, visit).walk();
}

bool scrollScreenToFind(const ui::Window& window, ManualClock& clock, const Visitor& visit) {
    return Screen(window, clock, visit).scrollToFind();
}

}  // namespace testsupport::screentargets
