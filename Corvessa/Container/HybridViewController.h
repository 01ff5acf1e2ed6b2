// The view controller that shows a hybrid container's web view and routes its page to one route.
//
// It takes the container's web view (becoming the container's active view controller, whose delegates
// receive the page's requests) when its view loads, and again in each viewWillAppear while another
// controller holds it. Each time it takes the view it routes once:
// 1. An alternate locale that differs from the container's: the container switches locale first; a
//    failed switch fails the route.
// 2. Once the runtime is ready (now or at its next ready), the route starts: routeDidStart(self, route),
//    then the container instrumentation's routeDidStart(route, context). The routing delegate may route
//    itself (routeTo answers true), else the container routes its page.
// 3. The outcome: routeDidSucceed(self, route) or routeDidFail(self, route, error), then the
//    instrumentation's routeDidEnd(route, error).
// A runtime that fails while (or before) the route waits gives routeDidStart, then routeDidFail with the
// runtime's error, with the same instrumentation reports. A route that a newer one replaced reports
// nothing more. It never boots the runtime itself.
//
// Ownership: made with platform::ui::make or std::make_shared; holds the container; the delegates are
// held weakly.
//
// Thread safety: main queue only.
#pragma once

#include "Corvessa/Common/Locale.h"
#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewNavigationDelegate.h"
#include "Corvessa/Container/HybridViewRoutingDelegate.h"
#include "Corvessa/Container/HybridViewToastDelegate.h"
#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageReferenceRoute.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/UI/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace corvessa {

class CORVESSA_EXPORT HybridViewController : public platform::ui::ViewController {
public:
    HybridViewController(PageReferenceRoute route, std::shared_ptr<HybridContainer> container,
                         std::optional<Locale> alternateLocale,
                         std::optional<outside::observability::InstrumentationContext> instrumentationContext);

    const PageReferenceRoute& route() const { return route_; }
    const std::shared_ptr<HybridContainer>& container() const { return container_; }
    // The container's web view while this controller holds it; none while another one does.
    std::shared_ptr<platform::web::WebView> webView() const;

    const std::weak_ptr<HybridViewNavigationDelegate>& navigationDelegate() const { return navigationDelegate_; }
    void setNavigationDelegate(std::weak_ptr<HybridViewNavigationDelegate> delegate) { navigationDelegate_ = std::move(delegate); }
    const std::weak_ptr<HybridViewToastDelegate>& toastDelegate() const { return toastDelegate_; }
    void setToastDelegate(std::weak_ptr<HybridViewToastDelegate> delegate) { toastDelegate_ = std::move(delegate); }
    const std::weak_ptr<HybridViewRoutingDelegate>& routingDelegate() const { return routingDelegate_; }
    void setRoutingDelegate(std::weak_ptr<HybridViewRoutingDelegate> delegate) { routingDelegate_ = std::move(delegate); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string debugName() const override { return "HybridViewController"; }

private:
    bool holdsWebView() const;
    void takeWebViewAndRoute();
    void switchLocaleThenRoute(std::uint64_t generation);
    void routeWhenSettled(std::uint64_t generation);
    void startRoute();
    void failRoute(const platform::foundation::ErrorPtr& error);
    void reportStart();
    void reportEnd(const platform::foundation::ErrorPtr& error);
    std::weak_ptr<HybridViewController> weakSelf();

    const PageReferenceRoute route_;
    const std::shared_ptr<HybridContainer> container_;
    const std::optional<Locale> alternateLocale_;
    const std::optional<outside::observability::InstrumentationContext> instrumentationContext_;
    std::weak_ptr<HybridViewNavigationDelegate> navigationDelegate_;
    std::weak_ptr<HybridViewToastDelegate> toastDelegate_;
    std::weak_ptr<HybridViewRoutingDelegate> routingDelegate_;
    // Counts the routes begun; a wait of an older route does nothing when it ends.
    std::uint64_t routeGeneration_ = 0;
};

}  // namespace corvessa
