#include "Wendrith/Classes/WendrithNavigator.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Tessaline/PageReferenceRepresentable.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace wendrith {

namespace ui = platform::ui;

namespace {

constexpr auto kToastDuration = std::chrono::milliseconds(5000);

const tessaline::PageReference* pageReferenceOf(const tessaline::Destination& destination) {
    const auto* representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    return representable ? &representable->pageReference() : nullptr;
}

bool hasPageType(const tessaline::Destination& destination, std::string_view type) {
    const auto* pageReference = pageReferenceOf(destination);
    return pageReference && pageReference->type() == type;
}

// The attribute `key` when it is text; none otherwise.
std::optional<std::string> textAttribute(const platform::foundation::JSON& attributes, const char* key) {
    if (!attributes.is_object()) return std::nullopt;
    const auto found = attributes.find(key);
    if (found == attributes.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

WendrithNavigator::WendrithNavigator(const std::shared_ptr<ui::TabBarController>& rootView,
                                     std::shared_ptr<AppLauncherManaging> appLauncherManaging)
    : rootView(rootView), appLauncherManaging_(std::move(appLauncherManaging)) {}

void WendrithNavigator::go(const tessaline::Destination& to) { go(to, false); }

void WendrithNavigator::go(const tessaline::Destination& to, bool replace) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (modalDisplayed) dismissModal();
    if (isMHCToastDestination(to)) {
        displayToast(to);
        return;
    }
    tessaline::AnyDestination destination(to);
    if (auto router = pluginRouter.lock()) {
        if (auto rewritten = router->route(to)) destination = std::move(rewritten);
    }
    if (isBackNav(*destination)) return;
    std::optional<tessaline::DestinationController> controller;
    if (auto navigator = pluginNavigator.lock()) controller = navigator->destinationController(*destination);
    if (!controller) {
        appLauncherManaging_->go(*destination);
        return;
    }
    if (controller->preferredPresentation() == tessaline::DestinationController::Presentation::modal) {
        displayModal(*controller);
    } else {
        push(*controller, replace);
    }
}

tessaline::App::OpenResult WendrithNavigator::open(const tessaline::App&) { return tessaline::App::OpenResult::notOpen; }

std::shared_ptr<ui::NavigationController> WendrithNavigator::selectedNavigationController() const {
    const auto tabs = rootView.lock();
    return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
}

void WendrithNavigator::push(const tessaline::DestinationController& controller, bool replace) {
    const auto navigation = selectedNavigationController();
    if (!navigation) return;
    if (replace) navigation->pop(false);
    navigation->push(controller.viewController(), !replace);
}

bool WendrithNavigator::displayModal(const tessaline::DestinationController& controller) {
    const auto navigation = selectedNavigationController();
    if (!navigation) return false;
    controller.viewController()->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    navigation->present(controller.viewController(), true);
    presented_ = controller.viewController();
    modalDisplayed = true;
    return true;
}

void WendrithNavigator::dismissModal() {
    const auto navigation = selectedNavigationController();
    if (!navigation) return;
    const auto presented = presented_.lock();
    if (!presented || navigation->presentedViewController() != presented) {
        presented_.reset();
        modalDisplayed = false;
        return;
    }
    navigation->dismiss(true, [weakSelf = weak_from_this(), dismissed = std::weak_ptr<ui::ViewController>(presented)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // A newer modal presented meanwhile keeps the flag.
        if (self->presented_.lock() != dismissed.lock()) return;
        self->presented_.reset();
        self->modalDisplayed = false;
    });
}

bool WendrithNavigator::isMHCToastDestination(const tessaline::Destination& dest) {
    return hasPageType(dest, "native__displayToast");
}

bool WendrithNavigator::isBackNav(const tessaline::Destination& dest) { return hasPageType(dest, "back"); }

void WendrithNavigator::displayToast(const tessaline::Destination& with) {
    const auto main = platform::dispatch::DispatchQueue::main();
    main->async([self = shared_from_this(), destination = tessaline::AnyDestination(with)] {
        self->showToast(*destination);
    });
    main->asyncAfter(kToastDuration, [weakSelf = weak_from_this()] {
        const auto self = weakSelf.lock();
        if (self && self->toastView_) self->toastView_->removeFromSuperview();
    });
}

void WendrithNavigator::showToast(const tessaline::Destination& with) {
    const auto navigation = selectedNavigationController();
    const auto* pageReference = pageReferenceOf(with);
    if (!navigation || !pageReference) return;
    const auto& attributes = pageReference->attributes();
    const auto variant = textAttribute(attributes, "variant");
    const auto type = variant ? toastTypeFromRawValue(*variant).value_or(ToastType::success) : ToastType::success;
    auto toast = ui::make<OfflineToastView>(type, textAttribute(attributes, "toastURL"));
    if (toastView_) toastView_->removeFromSuperview();
    toastView_ = toast;
    toast->delegate = weak_from_this();
    if (const auto visible = navigation->visibleViewController()) {
        toast->show(textAttribute(attributes, "title"), *visible->view());
    }
}

void WendrithNavigator::openURL(const std::string& urlString) {
    const auto url = platform::foundation::URL::fromString(urlString);
    if (!url) return;
    const auto scheme = url->scheme();
    if (scheme != "http" && scheme != "https") return;
    ui::Application::shared().open(url->absoluteString());
}

void WendrithNavigator::removeToastFromView() {
    if (toastView_) toastView_->removeFromSuperview();
}

}  // namespace wendrith
