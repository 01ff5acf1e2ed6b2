/*
 * Binds three page requests that share one lookup: container, active view controller, navigation
 * delegate, where a null at one step makes the next null too. The lookup runs per request rather
 * than at binding, so a request reaches the controller that is active when it arrives.
 */
#include "Corvessa/Container/NavigationPlugin.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Corvessa/Container/UnhandledPageRequest.h"

namespace corvessa {

namespace {

// Runs `request` with the active view controller and its navigation delegate, or logs why it cannot.
template <class Request>
void withNavigationDelegate(const std::weak_ptr<HybridContainer>& container, const std::string& method,
                            Request request) {
    // These locals are owning pointers, so container, controller and delegate stay alive until the
    // request returns, even if handling it drops their last other owner.
    auto locked = container.lock();
    auto viewController = locked ? locked->activeViewController() : nullptr;
    auto delegate = viewController ? viewController->navigationDelegate().lock() : nullptr;
    if (!delegate) return logUnhandledPageRequest(method);
    request(*delegate, *viewController);
}

}  // namespace

void NavigationPlugin::bind(outside::cumulex::Binder& binder) {
    binder.bind("navigate", [container = container_](std::string pageReference, bool replace) {
        // Capturing by reference works because withNavigationDelegate runs the lambda before it
        // returns and does not store it.
        withNavigationDelegate(container, "navigate", [&](HybridViewNavigationDelegate& delegate, HybridViewController& vc) {
            delegate.navigate(vc, pageReference, replace);
        });
    });
    binder.bind("back", [container = container_] {
        withNavigationDelegate(container, "back",
                               [](HybridViewNavigationDelegate& delegate, HybridViewController& vc) { delegate.back(vc); });
    });
    binder.bind("dismiss", [container = container_] {
        withNavigationDelegate(container, "dismiss", [](HybridViewNavigationDelegate& delegate, HybridViewController& vc) {
            delegate.dismiss(vc);
        });
    });
}

}  // namespace corvessa
