/*
 * Each take of the container's web view raises routeGeneration_ and begins one chain: a locale
 * switch if needed, a wait for the runtime, then the route. Both waits capture that number and a
 * weak self, so a callback that outlives the controller or belongs to an older take returns
 * without reporting. A chain ends in startRoute or failRoute, and both report a start before any
 * end, so listeners can pair the two.
 */
#include "Corvessa/Container/HybridViewController.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;
using platform::foundation::ErrorPtr;

void HybridViewNavigationDelegate::dismiss(HybridViewController& viewController) {
    if (auto presenting = viewController.presentingViewController()) presenting->dismiss(true);
}

HybridViewController::HybridViewController(
    PageReferenceRoute route, std::shared_ptr<HybridContainer> container, std::optional<Locale> alternateLocale,
    std::optional<outside::observability::InstrumentationContext> instrumentationContext)
    : route_(std::move(route)),
      container_(std::move(container)),
      alternateLocale_(std::move(alternateLocale)),
      instrumentationContext_(std::move(instrumentationContext)) {}

std::shared_ptr<platform::web::WebView> HybridViewController::webView() const {
    return holdsWebView() ? container_->webView() : nullptr;
}

void HybridViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    takeWebViewAndRoute();
}

void HybridViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // When this controller still holds the view, as after its own viewDidLoad, routing again would
    // only repeat the route already begun.
    if (!holdsWebView()) takeWebViewAndRoute();
}

bool HybridViewController::holdsWebView() const { return container_->activeViewController().get() == this; }

// shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns the controller, so
// this must not be reached from the constructor.
std::weak_ptr<HybridViewController> HybridViewController::weakSelf() {
    return std::static_pointer_cast<HybridViewController>(shared_from_this());
}

void HybridViewController::takeWebViewAndRoute() {
    DISPATCH_ASSERT_MAIN_THREAD();
    container_->setActiveViewController(weakSelf());
    // The new number becomes both the current one and this chain's. If the first take gets 1 and a
    // second gets 2, a wait still carrying 1 no longer matches and stops.
    const auto generation = ++routeGeneration_;
    // An empty alternateLocale_ leaves the container's locale as it is; it does not reset it.
    if (alternateLocale_ && container_->alternateLocale() != alternateLocale_) return switchLocaleThenRoute(generation);
    routeWhenSettled(generation);
}

void HybridViewController::switchLocaleThenRoute(std::uint64_t generation) {
    container_->setAlternateLocale(alternateLocale_, [weak = weakSelf(), generation](ErrorPtr error) {
        auto self = weak.lock();
        if (!self || self->routeGeneration_ != generation) return;
        if (error) return self->failRoute(error);
        self->routeWhenSettled(generation);
    });
}

void HybridViewController::routeWhenSettled(std::uint64_t generation) {
    container_->whenRuntimeSettles([weak = weakSelf(), generation](ErrorPtr error) {
        auto self = weak.lock();
        if (!self || self->routeGeneration_ != generation) return;
        if (error) return self->failRoute(error);
        self->startRoute();
    });
}

void HybridViewController::startRoute() {
    reportStart();
    // The completion may be called on any thread, so the report hops to the main queue. Being
    // async, even an answer given inside routeTo is reported after startRoute returns.
    auto once = platform::dispatch::OnceCallback<void(ErrorPtr)>(
                    [weak = weakSelf()](ErrorPtr error) {
                        DispatchQueue::main()->async([weak, error = std::move(error)] {
                            if (auto self = weak.lock()) self->reportEnd(error);
                        });
                    },
                    platform::dispatch::RepeatPolicy::tolerate)
                    .share();
    // Copies of this wrapper share one single-use callback, so a delegate that returns false must
    // leave it uncalled, or the container's outcome is dropped.
    auto completion = [once](ErrorPtr error) { once(std::move(error)); };
    auto delegate = routingDelegate_.lock();
    if (delegate && delegate->routeTo(route_, *this, completion)) return;
    container_->route(route_, instrumentationContext_, completion);
}

void HybridViewController::failRoute(const ErrorPtr& error) {
    reportStart();
    // The error must be non-null here, since reportEnd takes a null one as success.
    reportEnd(error);
}

void HybridViewController::reportStart() {
    if (auto delegate = routingDelegate_.lock()) delegate->routeDidStart(*this, route_);
    if (auto instrumentation = container_->instrumentation()) instrumentation->routeDidStart(route_, instrumentationContext_);
}

void HybridViewController::reportEnd(const ErrorPtr& error) {
    if (auto delegate = routingDelegate_.lock()) {
        if (error) delegate->routeDidFail(*this, route_, error);
        else delegate->routeDidSucceed(*this, route_);
    }
    if (auto instrumentation = container_->instrumentation()) instrumentation->routeDidEnd(route_, error);
}

}  // namespace corvessa
