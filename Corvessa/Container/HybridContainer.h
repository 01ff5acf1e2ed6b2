// One web view that runs the runtime's page, with its bridge and its runtime controller; hybrid view
// controllers take turns showing it and route its page.
//
// Made by make(), in this order:
// 1. A web view with its own web context: "nativeimage" served by the boot manager's image scheme
//    handler (a secure scheme); script messages only from the instance origin; with the static-resource
//    proxy on, the user agent gains the local server's token as a comment " ( <token> )", and the local
//    server's certificate is trusted for "localhost" (never any other host, never without the proxy).
// 2. The bridge (runtime injected) with the plugins "Navigation", "Lifecycle", "ToastPlugin" (when
//    `useToasts`), then the boot manager's plugins, then `additionalPlugins`.
// 3. The runtime controller over `bootstrapper`; its first state observer lifts the page's zoom limit
//    at each ready when `enableZoom`.
// 4. The container's navigation policy (ContainerNavigationDelegate) and a load observer that reports
//    main-frame load starts and failures to the controller whatever policy is installed later.
// 5. An observer of "localProxyPortDidChange": a valid port (1 to 65535) is handed to the page as
//    "window.localhostProxyPort = <port>;", written from the integer.
//
// route() calls the page's `VWR.route(pageRef, options)` with both passed as call arguments (JSON text),
// never written into script: a resolved promise is success, a rejection or exception gives
// routeRejected(the engine's text), a page without the function routeFunctionMissing.
//
// setAlternateLocale() switches the page's locale through `localeHandler` when given, else through the
// boot manager (which reloads the page); a switch that succeeded turns a ready runtime busy until the
// new page reports ready.
//
// Ownership: held by std::shared_ptr; plugins and observers hold it weakly. Releasing it removes the
// port observer.
//
// Thread safety: main queue only, except bootstrap() and runtimeController()->state(), which any thread
// may call.
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Container/ContainerNavigationDelegate.h"
#include "Corvessa/Container/RuntimeLoadObserver.h"
#include "Corvessa/Export.h"
#include "Corvessa/MHC/ContainerInstrumentation.h"
#include "Corvessa/MHC/PageReferenceRoute.h"
#include "Corvessa/MHC/RuntimeBootstrapper.h"
#include "Corvessa/MHC/RuntimeController.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Cumulex/WebViewBridge.h"
#include "Outside/Observability/InstrumentationContext.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Web/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class HybridViewController;

class CORVESSA_EXPORT HybridContainer : public std::enable_shared_from_this<HybridContainer> {
public:
    // Empty: success. Called on the main queue.
    using ErrorCompletion = std::function<void(platform::foundation::ErrorPtr)>;
    // Switches the page to `locale` (none: the default) by loading it anew, and completes, from any
    // thread. The new page reports ready as any page does.
    using LocaleHandler = std::function<void(const std::optional<Locale>& locale, ErrorCompletion completion)>;

    // Throws platform::web::WebViewError when no web view can be made, outside::cumulex::CumulexError
    // when two plugins share a namespace.
    // REQUIRES: the main queue; `bootstrapManager` and `bootstrapper` are not null.
    static std::shared_ptr<HybridContainer> make(std::string name, std::shared_ptr<BootstrapManager> bootstrapManager,
                                                 std::shared_ptr<RuntimeBootstrapper> bootstrapper,
                                                 std::vector<std::shared_ptr<outside::cumulex::Plugin>> additionalPlugins,
                                                 LocaleHandler localeHandler, bool useToasts, bool enableZoom);
    ~HybridContainer();
    HybridContainer(const HybridContainer&) = delete;
    HybridContainer& operator=(const HybridContainer&) = delete;

    const std::string& name() const { return name_; }
    const std::shared_ptr<platform::web::WebView>& webView() const { return webView_; }
    const std::shared_ptr<outside::cumulex::WebViewBridge>& bridge() const { return bridge_; }
    const std::shared_ptr<RuntimeController>& runtimeController() const { return runtimeController_; }
    // The installed navigation policy, for a host that wraps or replaces it.
    const std::shared_ptr<ContainerNavigationDelegate>& navigationDelegate() const { return navigationDelegate_; }

    // Where boots and routes are reported; none reports nothing.
    const std::shared_ptr<ContainerInstrumentation>& instrumentation() const { return instrumentation_; }
    void setInstrumentation(std::shared_ptr<ContainerInstrumentation> instrumentation);

    // Asks the runtime controller to boot. Any thread.
    void bootstrap();

    // Routes the page to `route` and completes once, on the main queue.
    void route(const PageReferenceRoute& route,
               const std::optional<outside::observability::InstrumentationContext>& context,
               ErrorCompletion completion);

    // The locale the page was last switched to; none at first.
    const std::optional<Locale>& alternateLocale() const { return alternateLocale_; }
    // Switches the page's locale (see above) and completes once, on the main queue.
    void setAlternateLocale(std::optional<Locale> locale, ErrorCompletion completion);

    // Calls `completion` once the runtime is ready (no error) or failed (its error): now when it is
    // either, else at the next such state.
    void whenRuntimeSettles(ErrorCompletion completion);

    // The view controller whose delegates receive the page's requests; held weakly.
    std::shared_ptr<HybridViewController> activeViewController() const { return activeViewController_.lock(); }
    void setActiveViewController(std::weak_ptr<HybridViewController> viewController);

private:
    HybridContainer(std::string name, std::shared_ptr<BootstrapManager> bootstrapManager, LocaleHandler localeHandler);

    void makeWebView();
    void admitToLocalServer();
    void makeBridge(std::vector<std::shared_ptr<outside::cumulex::Plugin>> additionalPlugins, bool useToasts);
    void observeRuntime(bool enableZoom);
    void observeProxyPort();
    void runtimeDidChange(const RuntimeState& state);
    void proxyPortDidChange(const platform::foundation::JSON& userInfo);

    const std::string name_;
    const std::shared_ptr<BootstrapManager> bootstrapManager_;
    const LocaleHandler localeHandler_;
    std::shared_ptr<platform::web::WebView> webView_;
    std::shared_ptr<outside::cumulex::WebViewBridge> bridge_;
    std::shared_ptr<RuntimeController> runtimeController_;
    std::shared_ptr<ContainerNavigationDelegate> navigationDelegate_;
    std::shared_ptr<RuntimeLoadObserver> loadObserver_;
    std::shared_ptr<ContainerInstrumentation> instrumentation_;
    std::optional<Locale> alternateLocale_;
    std::vector<ErrorCompletion> settleWaiters_;
    std::weak_ptr<HybridViewController> activeViewController_;
    platform::foundation::NotificationCenter::Token portObserver_ = 0;
};

}  // namespace corvessa
