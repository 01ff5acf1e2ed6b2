/*
 * Ties a declarative host to a view controller's life cycle and carries the tree's title and
 * toolbar into the navigation item. Loading the view makes a HostingView over the shared host,
 * fills in the environment and renders; the view's render observer then calls
 * updateNavigationItem(), so later renders refresh the bar too. Mirroring walks the tree, builds
 * bar items from what it finds and remembers them for the next round. Those items hold the host
 * weakly and start a render when triggered.
 */
#include "Platform/Declarative/HostingController.h"

#include "Platform/Declarative/HostingView.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/TreeText.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"

#include <algorithm>

namespace platform::declarative {

namespace {

// The first title and every toolbar item declared outside the tree's own navigation stacks.
struct Chrome {
    // Points into the walked tree, so a Chrome must not outlive the next rebuild; the toolbar
    // items are copies.
    const NavigationTitle* title = nullptr;
    std::vector<ToolbarItem> toolbar;
};

void collectChrome(const Element& element, Chrome& chrome) {
    // Prunes the stack element itself along with its screens, so modifiers set directly on it are
    // left out too.
    if (element.kind() == ElementKind::navigationStack) return;
    // Runs after every render over the whole tree: look up without collecting first, since almost no
    // element declares chrome.
    if (chrome.title == nullptr && element.modifier<NavigationTitle>() != nullptr) {
        chrome.title = element.modifiersOf<NavigationTitle>().front();
    }
    if (element.modifier<Toolbar>() != nullptr) {
        for (const Toolbar* toolbar : element.modifiersOf<Toolbar>()) {
            chrome.toolbar.insert(chrome.toolbar.end(), toolbar->items.begin(), toolbar->items.end());
        }
    }
    // Parents come before children, so an outer title wins over an inner one and outer toolbar
    // items come first.
    for (const Element& child : element.children()) collectChrome(child, chrome);
}

const Element* firstButton(const Element& element) {
    if (element.kind() == ElementKind::button) return &element;
    for (const Element& child : element.children()) {
        if (const Element* found = firstButton(child)) return found;
    }
    return nullptr;
}

bool declaresDisabled(const Element& element) {
    const auto* disabled = element.modifier<Disabled>();
    return disabled != nullptr && disabled->isDisabled;
}

std::shared_ptr<ui::BarButtonItem> barButtonItem(const ToolbarItem& item, const std::shared_ptr<Host>& host) {
    const Element* button = firstButton(item.content);
    // Copied out because the item belongs to a Chrome that dies when the mirroring returns, while
    // the bar item lives on.
    std::function<void()> action = button == nullptr ? nullptr : button->spec<ButtonSpec>().action;
    auto barItem = std::make_shared<ui::BarButtonItem>(internal::treeText(item.content), ui::BarButtonStyle::plain,
                                                       [action = std::move(action), weak = std::weak_ptr<Host>(host)] {
                                                           if (action) action();
                                                           if (auto host = weak.lock()) host->render();
                                                       });
    const Element& identified = button == nullptr ? item.content : *button;
    if (const auto* identifier = identified.modifier<AccessibilityIdentifier>()) {
        barItem->accessibilityIdentifier = identifier->identifier;
    }
    if (const auto* label = identified.modifier<AccessibilityLabel>()) {
        barItem->accessibilityLabel = label->label;
    }
    barItem->isEnabled = !declaresDisabled(item.content) && !(button != nullptr && declaresDisabled(*button));
    return barItem;
}

}  // namespace

HostingController::HostingController(Element rootView, Environment environment)
    : host_(std::make_shared<Host>(std::move(rootView), std::move(environment))) {
    // A host starts out visible; hiding it keeps the render in loadView() from making the tree
    // appear.
    host_->setVisible(false);
}

void HostingController::setRootView(Element rootView) {
    host_->setRoot(std::move(rootView));
    if (isViewLoaded()) host_->render();
}

void HostingController::loadView() {
    setView(ui::make<HostingView>(host_, ui::Application::shared().mainScreen().bounds,
                                  std::static_pointer_cast<HostingController>(weak_from_this().lock())));
    // Needs the view set above, and precedes the render so that the first build already sees the
    // viewport.
    updateEnvironment();
    host_->render();
}

void HostingController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateEnvironment();
    host_->setVisible(true);
    host_->render();
}

void HostingController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    host_->setVisible(false);
}

void HostingController::updateNavigationItem() {
    Chrome chrome;
    collectChrome(host_->tree(), chrome);
    // The flag limits clearing to a title that came from the tree. If one render declares "A" and
    // the next none, the title becomes nullopt and the flag false; later renders then leave a
    // title set by others alone.
    if (chrome.title != nullptr || mirrorsTitle_) {
        navigationItem().title =
            chrome.title == nullptr ? std::nullopt : std::optional<std::string>(chrome.title->title);
        mirrorsTitle_ = chrome.title != nullptr;
    }
    if (chrome.toolbar.empty() && !mirrorsToolbar_) return;
    const auto mirrored = [this](const std::shared_ptr<ui::BarButtonItem>& item) {
        return std::find(mirroredItems_.begin(), mirroredItems_.end(), item) != mirroredItems_.end();
    };
    // Matches by pointer, so a foreign item with the same text stays. This must run before
    // mirroredItems_ is cleared, as the predicate reads it.
    std::erase_if(navigationItem().leftBarButtonItems, mirrored);
    std::erase_if(navigationItem().rightBarButtonItems, mirrored);
    mirroredItems_.clear();
    for (const ToolbarItem& item : chrome.toolbar) {
        auto& side = item.placement == ToolbarItem::Placement::navigationBarLeading
                         ? navigationItem().leftBarButtonItems
                         : navigationItem().rightBarButtonItems;
        side.push_back(barButtonItem(item, host_));
        mirroredItems_.push_back(side.back());
    }
    mirrorsToolbar_ = !chrome.toolbar.empty();
}

void HostingController::updateEnvironment() {
    auto& environment = host_->environment();
    const ui::Size viewport = view()->bounds().size;
    const ui::EdgeInsets safeArea = view()->safeAreaInsets();
    // Unchanged values return early, so appearing again at the same size forces no rebuild.
    if (environment.viewport == viewport && environment.safeAreaInsets == safeArea) return;
    environment.viewport = viewport;
    environment.safeAreaInsets = safeArea;
    host_->environmentChanged();
}

}  // namespace platform::declarative
