/*
 * Assembles a web view, its bridge and a runtime controller into one container, then routes the
 * page and switches its locale. make() runs the building steps in an order they depend on: the
 * controller exists before the web view's load observer and the plugins that take it, and the web
 * view before the bridge. Runtime states then flow from the controller through its observers to
 * runtimeDidChange(), which releases the callers waiting in settleWaiters_. Callbacks that may
 * outlive the container hold it weakly and lock it on use. The mutable state is kept to the main
 * queue, which several methods assert.
 */
#include "Corvessa/Container/HybridContainer.h"

#include "Corvessa/Bootstrap/WebViewZoom.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Container/LifecyclePlugin.h"
#include "Corvessa/Container/NavigationPlugin.h"
#include "Corvessa/Container/ToastPlugin.h"
#include "Corvessa/Instrumentation/ObservabilityContextConversion.h"
#include "Corvessa/MHC/HybridContainerError.h"
#include "Outside/Cumulex/BridgeBuilder.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using platform::dispatch::DispatchQueue;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;
using platform::foundation::makeError;

namespace {

// Calls the page's route function with both values passed as arguments; answers true when the page
// routed, false when it has no route function.
constexpr const char* kRouteBody =
    "if (typeof window.VWR !== 'object' || window.VWR === null || typeof window.VWR.route !== 'function')"
    " return false;"
    " await window.VWR.route(JSON.parse(pageRef), JSON.parse(options));"
    " return true;";

// The route's options: the observability context when there is one.
JSON routeOptions(const std::optional<outside::observability::InstrumentationContext>& context) {
    // Without a context the options stay an empty object, so the page still gets a valid second
    // argument, "{}".
    JSON options = JSON::object();
    if (auto converted = observabilityContext(context)) options["observabilityContext"] = *converted;
    return options;
}

// Hops `completion` to the main queue and lets only its first call through.
HybridContainer::ErrorCompletion onMainOnce(HybridContainer::ErrorCompletion completion) {
    auto once = platform::dispatch::OnceCallback<void(ErrorPtr)>(
                    [completion = std::move(completion)](ErrorPtr error) {
                        // The hop is made even when the caller is already on the main queue, so
                        // `completion` does not run inside the call that triggers it.
                        DispatchQueue::main()->async([completion, error = std::move(error)] { completion(error); });
                    },
                    platform::dispatch::RepeatPolicy::tolerate)
                    .share();
    // The shared once object lets this lambda be copied, as std::function requires, while its
    // copies still count as one callback.
    return [once](ErrorPtr error) { once(std::move(error)); };
}

}  // namespace

std::shared_ptr<HybridContainer> HybridContainer::make(
    std::string name, std::shared_ptr<BootstrapManager> bootstrapManager, std::shared_ptr<RuntimeBootstrapper> bootstrapper,
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> additionalPlugins, LocaleHandler localeHandler,
    bool useToasts, bool enableZoom) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The constructor is private, so std::make_shared cannot reach it. The shared pointer must
    // exist before the steps below, since weak_from_this() gives an empty pointer until then.
    auto container = std::shared_ptr<HybridContainer>(
        new HybridContainer(std::move(name), std::move(bootstrapManager), std::move(localeHandler)));
    container->runtimeController_ = RuntimeController::make(std::move(bootstrapper));
    container->makeWebView();
    container->makeBridge(std::move(additionalPlugins), useToasts);
    container->observeRuntime(enableZoom);
    container->observeProxyPort();
    return container;
}

HybridContainer::HybridContainer(std::string name, std::shared_ptr<BootstrapManager> bootstrapManager,
                                 LocaleHandler localeHandler)
    : name_(std::move(name)), bootstrapManager_(std::move(bootstrapManager)), localeHandler_(std::move(localeHandler)) {}

HybridContainer::~HybridContainer() {
    // The token is still 0 when make() throws before observeProxyPort() has run; then there is
    // nothing to remove.
    if (portObserver_) platform::foundation::NotificationCenter::defaultCenter().removeObserver(portObserver_);
}

void HybridContainer::makeWebView() {
    webView_ = std::make_shared<platform::web::WebView>();
    webView_->setURLSchemeHandler(bootstrapManager_->nativeImageSchemeHandler(), NativeImageSchemeHandler::kScheme);
    const auto& instanceURL = bootstrapManager_->configuration().vwrConfiguration.baseURL();
    webView_->setScriptMessageOrigin(instanceURL);
    // Runs only with the proxy on, so that otherwise neither the token nor the certificate
    // exception reaches the web view.
    if (bootstrapManager_->configuration().shouldUseStaticResourceProxy()) admitToLocalServer();
    navigationDelegate_ = std::make_shared<ContainerNavigationDelegate>(instanceURL);
    webView_->setNavigationDelegate(navigationDelegate_);
    // Needs runtimeController_, which make() sets before calling this method.
    loadObserver_ = std::make_shared<RuntimeLoadObserver>(runtimeController_);
    webView_->addLoadObserver(loadObserver_);
}

void HybridContainer::admitToLocalServer() {
    const auto& server = bootstrapManager_->localServer();
    // The engine takes only products and comments: the token goes in as a comment.
    webView_->setUserAgent(webView_->userAgent() + " (" + server->permissionUserAgentValue() + ")");
    webView_->allowTLSCertificateForHost(server->certificatePEM(), "localhost");
}

void HybridContainer::makeBridge(std::vector<std::shared_ptr<outside::cumulex::Plugin>> additionalPlugins,
                                 bool useToasts) {
    // The plugins get a weak pointer so that they do not keep alive the container that owns their
    // bridge.
    std::weak_ptr<HybridContainer> weakSelf = weak_from_this();
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins{std::make_shared<NavigationPlugin>(weakSelf),
                                                                   std::make_shared<LifecyclePlugin>(runtimeController_)};
    if (useToasts) plugins.push_back(std::make_shared<ToastPlugin>(weakSelf));
    for (auto& plugin : bootstrapManager_->plugins()) plugins.push_back(std::move(plugin));
    for (auto& plugin : additionalPlugins) plugins.push_back(std::move(plugin));
    bridge_ = outside::cumulex::BridgeBuilder::createBridge(webView_, std::move(plugins), true);
}

void HybridContainer::observeRuntime(bool enableZoom) {
    std::weak_ptr<HybridContainer> weakSelf = weak_from_this();
    if (enableZoom) {
        // Stays registered for the container's whole life and so acts at every ready, not just the
        // first: a locale switch loads a new page, which needs its zoom limit lifted again.
        runtimeController_->addStateObserver([weakSelf](const RuntimeState& state) {
            auto self = weakSelf.lock();
            if (self && state.kind == RuntimeState::Kind::ready) corvessa::enableZoom(*self->webView_);
        });
    }
    runtimeController_->addStateObserver([weakSelf](const RuntimeState& state) {
        if (auto self = weakSelf.lock()) self->runtimeDidChange(state);
    });
}

void HybridContainer::observeProxyPort() {
    std::weak_ptr<HybridContainer> weakSelf = weak_from_this();
    portObserver_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
        BootstrapManager::kLocalProxyPortDidChange, [weakSelf](const platform::foundation::Notification& notification) {
            // Moves to the main queue, which proxyPortDidChange() asserts. The user info is copied
            // because the notification is only borrowed for this call, and the container is locked
            // only once the block runs, so a release in between just drops the change.
            DispatchQueue::main()->async([weakSelf, userInfo = notification.userInfo] {
                if (auto self = weakSelf.lock()) self->proxyPortDidChange(userInfo);
            });
        });
}

void HybridContainer::proxyPortDidChange(const JSON& userInfo) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The key is looked up only after contains(), because operator[] on a const JSON object must
    // not be given a missing key.
    const JSON* port = userInfo.is_object() && userInfo.contains(BootstrapManager::kLocalProxyPortKey)
                           ? &userInfo[BootstrapManager::kLocalProxyPortKey]
                           : nullptr;
    // The type is tested before get, and the range is tested on 64 bits before the value is
    // narrowed to int. So 0, 70000, 8080.5 and the text "8080" are ignored, while the integer 8080
    // passes.
    if (!port || !port->is_number_integer() || port->get<std::int64_t>() < 1 || port->get<std::int64_t>() > 65535) {
        Logger::warning("Ignored a local proxy port change without a valid port.", Logger::Subsystem::mhc,
                        Logger::Category::unspecified);
        return;
    }
    // Only digits can enter the script: 8080 gives "window.localhostProxyPort = 8080;". A failure
    // is logged and not retried here.
    webView_->evaluateScript("window.localhostProxyPort = " + std::to_string(port->get<int>()) + ";",
                             [](platform::foundation::Result<JSON> result) {
                                 if (result.isFailure())
                                     Logger::error("Could not hand the local proxy port to the page: " +
                                                       result.error()->description(),
                                                   Logger::Subsystem::mhc, Logger::Category::unspecified);
                             });
}

void HybridContainer::setInstrumentation(std::shared_ptr<ContainerInstrumentation> instrumentation) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Copied here and moved on the next line, so the container's getter and the controller share
    // one object.
    instrumentation_ = instrumentation;
    runtimeController_->setInstrumentation(std::move(instrumentation));
}

void HybridContainer::bootstrap() { runtimeController_->bootstrap(); }

void HybridContainer::route(const PageReferenceRoute& route,
                            const std::optional<outside::observability::InstrumentationContext>& context,
                            ErrorCompletion completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Each value is dumped to a JSON string of its own, which kRouteBody parses back, so quotes in
    // a page reference cannot break the script.
    JSON arguments{{"pageRef", JSON(route.pageReference).dump()}, {"options", routeOptions(context).dump()}};
    webView_->callAsyncJavaScriptFunction(
        kRouteBody, arguments, [completion = std::move(completion)](platform::foundation::Result<JSON> result) {
            // A failed call covers both a script exception and a rejected promise, since
            // kRouteBody awaits the page's route function.
            if (result.isFailure())
                return completion(makeError(HybridContainerError::routeRejected(result.error()->description())));
            // kRouteBody answers true only after the route call has resolved, and false when there
            // is no such function; any answer other than true is reported as the missing function.
            if (result.value() != JSON(true)) return completion(makeError(HybridContainerError::routeFunctionMissing()));
            completion(nullptr);
        });
}

void HybridContainer::setAlternateLocale(std::optional<Locale> locale, ErrorCompletion completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::weak_ptr<HybridContainer> weakSelf = weak_from_this();
    // Whoever performs the switch may complete from any thread; onMainOnce() brings this block to
    // the main queue, where the members may be touched. A failed switch leaves the recorded locale
    // and the runtime state alone. The caller is told even if the container has gone by then.
    auto done = onMainOnce([weakSelf, locale, completion = std::move(completion)](ErrorPtr error) {
        auto self = weakSelf.lock();
        if (self && !error) {
            self->alternateLocale_ = locale;
            // The page is being replaced: its runtime is gone until the new page reports ready.
            self->runtimeController_->mainFrameLoadDidStart();
        }
        completion(error);
    });
    // A given handler replaces the boot manager's switch entirely. The block above has its own
    // copy of `locale`, so the last line may move it away.
    if (localeHandler_) return localeHandler_(locale, std::move(done));
    bootstrapManager_->setAlternateLocale(std::move(locale), webView_, std::move(done));
}

void HybridContainer::whenRuntimeSettles(ErrorCompletion completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto state = runtimeController_->state();
    // An already settled runtime answers at once, inside this call, so callers must be ready for
    // `completion` to run before the method returns.
    if (state.kind == RuntimeState::Kind::ready) return completion(nullptr);
    if (state.kind == RuntimeState::Kind::failure) return completion(state.error);
    settleWaiters_.push_back(std::move(completion));
}

void HybridContainer::runtimeDidChange(const RuntimeState& state) {
    // Other states leave the waiters in place for the next ready or failure.
    if (state.kind != RuntimeState::Kind::ready && state.kind != RuntimeState::Kind::failure) return;
    // The list is emptied before the first call, so each waiter runs once, and one that calls
    // whenRuntimeSettles() again cannot change the vector being looped over.
    auto waiters = std::exchange(settleWaiters_, {});
    // The error is passed on for both kinds, so a ready state has to carry none for its waiters to
    // see success.
    for (const auto& waiter : waiters) waiter(state.error);
}

void HybridContainer::setActiveViewController(std::weak_ptr<HybridViewController> viewController) {
    DISPATCH_ASSERT_MAIN_THREAD();
    activeViewController_ = std::move(viewController);
}

}  // namespace corvessa
