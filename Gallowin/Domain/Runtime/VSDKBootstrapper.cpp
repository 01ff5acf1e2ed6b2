/*
 * Takes a boot request through a cached or a downloaded start of the workers, then generates the
 * page and loads it into the current web view. Each path parks its completions in a waiting list;
 * the first entry starts the work, later ones join it, and the list is emptied before its
 * completions run. Callbacks from the boot manager hop to the main queue before they touch the
 * lists, the page or the web view, so that state needs no lock. The mutex covers just the context
 * and the listeners, which other threads reach.
 */
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"

#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Gallowin/Domain/Runtime/PlatformRuntimeWebView.h"
#include "Gallowin/Domain/Setup/NetworkAdapterBacking.h"
#include "Gallowin/Domain/Setup/VSDKLogger.h"
#include "Outside/QuorvaneSDK/QVRestAPI.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/HTMLEscaping.h"

#include <utility>

namespace gallowin {

namespace {

using outside::quorvanesdk::QVLogLevel;
using platform::dispatch::DispatchQueue;
using platform::foundation::ErrorPtr;

void logInfo(const std::string& message) { VSDKLogger::log(message, QVLogLevel::info); }
void logError(const std::string& message) { VSDKLogger::log(message, QVLogLevel::error); }

// The error's description, or "nil" for none.
std::string describe(const ErrorPtr& error) { return error ? error->description() : "nil"; }

// The production cache lacks the manifest or a module it names (a cache made again): a download fills it.
bool isAppMissingFromCache(const ErrorPtr& error) {
    // A null error, meaning success, casts to null and so counts as not missing, as does an error
    // of another type.
    auto bootstrapError = std::dynamic_pointer_cast<const corvessa::BootstrapError>(error);
    if (!bootstrapError) return false;
    const auto kind = bootstrapError->kind();
    return kind == corvessa::BootstrapError::Kind::manifestMissing || kind == corvessa::BootstrapError::Kind::moduleMissing;
}

// Queues even when already on the main thread, so the block runs after the current turn has
// finished.
void onMain(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }

// Calls each completion once with `error`; the list is taken out first, so a completion may start a new
// boot that waits afresh.
void release(std::vector<VSDKBootstrapper::Completion> waiting, const ErrorPtr& error) {
    for (auto& completion : waiting) completion(error);
}

}  // namespace

// Wiring happens here and not in the constructor, because the delegate and the proxy need a shared
// pointer to the finished object. Both are held weakly, so the app and the booter, which the
// bootstrapper owns, form no ownership cycle with it.
std::shared_ptr<VSDKBootstrapper> VSDKBootstrapper::make(
    std::shared_ptr<outside::quorvanesdk::QVUserAccount> user, std::shared_ptr<dastrel::SQLiteStore> store,
    std::shared_ptr<BootstrapProtocol> bootstrapManager, std::shared_ptr<GallowinAppProtocol> app,
    std::shared_ptr<outside::observability::InstrumentedSession> session,
    std::shared_ptr<corvessa::BootstrapManager> containerManager, WebViewFactory webViewFactory) {
    auto instanceURL = user ? user->credentials()->instanceUrl() : std::nullopt;
    // A null user ends here too, as it yields no URL. An "http" instance URL is refused like a
    // missing one, before anything is built or wired.
    if (!instanceURL || instanceURL->scheme() != "https") {
        logError("Failed to initialize Bootman due to missing instance url");
        return nullptr;
    }
    auto bootstrapper = std::make_shared<VSDKBootstrapper>(
        Token{}, std::move(user), std::move(*instanceURL), std::move(store), std::move(bootstrapManager),
        std::move(app), std::move(session), std::move(containerManager), std::move(webViewFactory));
    bootstrapper->app_->setDelegate(bootstrapper);
    bootstrapper->runtimeBooter_->setProxy(bootstrapper);
    return bootstrapper;
}

// The network client is built from currentUser_, since the parameter has been moved from by then.
// This needs currentUser_ to stay declared before networkClient_ in the class, because members are
// initialized in declaration order.
VSDKBootstrapper::VSDKBootstrapper(Token, std::shared_ptr<outside::quorvanesdk::QVUserAccount> user,
                                   platform::foundation::URL instanceURL, std::shared_ptr<dastrel::SQLiteStore> store,
                                   std::shared_ptr<BootstrapProtocol> bootstrapManager,
                                   std::shared_ptr<GallowinAppProtocol> app,
                                   std::shared_ptr<outside::observability::InstrumentedSession> session,
                                   std::shared_ptr<corvessa::BootstrapManager> containerManager,
                                   WebViewFactory webViewFactory)
    : currentUser_(std::move(user)),
      instanceURL_(std::move(instanceURL)),
      networkClient_(std::make_shared<skelmira::O11yNetworkClient>(
          currentUser_, outside::quorvanesdk::QVRestAPI::userAgentString(""))),
      sqliteStore_(std::move(store)),
      bootstrapManager_(std::move(bootstrapManager)),
      containerManager_(std::move(containerManager)),
      app_(std::move(app)),
      instrumentedSession_(std::move(session)),
      webViewFactory_(webViewFactory ? std::move(webViewFactory)
                                     : WebViewFactory([] { return std::make_shared<PlatformRuntimeWebView>(); })) {}

// --- Booting ---

void VSDKBootstrapper::bootstrap(bool fromCacheIfAvailable, Context context, Completion completion) {
    std::shared_ptr<outside::observability::Activity> activity;
    // A caller's context is used as it is and its activity is left alone; only an activity started
    // here is stopped here.
    if (!context) {
        activity = instrumentedSession_->startRootActivity(kRootActivityName);
        if (activity) context = activity->context();
    }
    {
        std::lock_guard lock(mutex_);
        vwrO11yContext_ = context;
    }
    logInfo("vwrO11yContext in Gallowin Bootstrap = " + (context ? context->traceId : "nil"));
    // Runs on the main queue through a waiting list. The caller hears the outcome first, then the
    // activity stops, and only a successful boot goes on to the page. The strong self sits in a
    // list that the bootstrapper owns, a cycle that ends when the list is emptied.
    auto finished = [self = shared_from_this(), completion = std::move(completion), activity](ErrorPtr error) {
        logInfo("VSDKBootstrapper finished with " + describe(error));
        completion(error);
        if (activity) activity->stop();
        if (error) return;
        self->attachDraftQueueProxy();
        self->loadWebviewHTML();
    };
    startBoot(fromCacheIfAvailable, std::move(context), std::move(finished));
}

void VSDKBootstrapper::startBoot(bool fromCacheIfAvailable, Context context, Completion completion) {
    // On the main thread the boot goes on within this call. From elsewhere it is queued and enters
    // this method again, so the lists below are reached from one thread only.
    if (!platform::dispatch::MainQueue::isMainThread()) {
        onMain([self = shared_from_this(), fromCacheIfAvailable, context, completion = std::move(completion)] {
            self->startBoot(fromCacheIfAvailable, context, completion);
        });
        return;
    }
    if (fromCacheIfAvailable) {
        bootFromCache(std::move(context), std::move(completion));
    } else {
        downloadThenBoot(std::move(context), std::move(completion));
    }
}

void VSDKBootstrapper::bootFromCache(Context context, Completion completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    completionsWaitingCacheBoot_.push_back(std::move(completion));
    // The entry is added before the count is read: the first caller sees 1 and starts the boot, a
    // second sees 2 and just waits. The shared boot runs with the first caller's context.
    if (completionsWaitingCacheBoot_.size() > 1) return;  // joins the worker boot that runs
    bootstrapWorkerEnvironment(context, [self = shared_from_this(), context](ErrorPtr error) {
        onMain([self, context, error] { self->finishCacheBoot(context, error); });
    });
}

void VSDKBootstrapper::finishCacheBoot(Context context, ErrorPtr error) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Emptying the list also marks the boot as ended: with an old entry left in it, the next
    // caller would count 2 and wait for a boot that nobody started.
    auto waiting = std::exchange(completionsWaitingCacheBoot_, {});
    if (isAppMissingFromCache(error)) {
        // Three waiting callers make one download: the first starts it and the other two join. The
        // download's release is queued for a later main-queue turn, so it cannot run before this
        // loop has added them all.
        for (auto& completion : waiting) downloadThenBoot(context, std::move(completion));
        return;
    }
    release(std::move(waiting), error);
    // Comes after the completions, so a successful boot has already asked the manager for its page
    // when the background download starts.
    downloadInBackground(std::move(context));
}

void VSDKBootstrapper::bootstrapWorkerEnvironment(Context context, Completion completion) {
    bootstrapManager_->bootstrapWorkerEnvironments(std::move(context), [completion = std::move(completion)](ErrorPtr error) {
        if (error) {
            logError("bootstrapWorkerEnvironments failed with " + error->description() + "!");
        } else {
            logInfo("bootstrapWorkerEnvironments finished");
        }
        completion(error);
    });
}

void VSDKBootstrapper::downloadThenBoot(Context context, Completion completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    completionsWaitingDownload_.push_back(std::move(completion));
    // Callers can join until the waiters are released, which includes the time when the download
    // is done and the workers are still booting.
    if (completionsWaitingDownload_.size() > 1) return;  // joins the download that runs
    bootstrapManager_->downloadApp(context, [self = shared_from_this(), context](platform::foundation::Result<bool> result) {
        // Only success counts here. The workers boot whether or not the download brought a new
        // version, unlike in downloadInBackground, which looks at the value.
        if (!result.isSuccess()) {
            logError("Bootman failed to download App: " + result.error()->description());
            onMain([self, error = result.error()] { self->releaseDownloadWaiters(error); });
            return;
        }
        logInfo("Bootman downloaded app");
        self->bootstrapWorkerEnvironment(context, [self](ErrorPtr error) {
            logInfo("Bootman finished with error: " + describe(error));
            onMain([self, error] { self->releaseDownloadWaiters(error); });
        });
    });
}

void VSDKBootstrapper::releaseDownloadWaiters(ErrorPtr error) {
    DISPATCH_ASSERT_MAIN_THREAD();
    release(std::exchange(completionsWaitingDownload_, {}), error);
}

void VSDKBootstrapper::downloadInBackground(Context context) {
    DISPATCH_ASSERT_MAIN_THREAD();
    logInfo("downloadInBackground called!");
    // This flag covers background downloads only; downloadThenBoot goes by its own waiting list.
    if (isBackgroundDownloadingApp_) {
        logInfo("downloadInBackground returned with no-op as already downloading in progress");
        return;
    }
    isBackgroundDownloadingApp_ = true;
    // Weak, so that a background download, which no caller waits for, does not keep the
    // bootstrapper alive.
    std::weak_ptr<VSDKBootstrapper> weak = shared_from_this();
    bootstrapManager_->downloadApp(std::move(context), [weak](platform::foundation::Result<bool> result) {
        // The flag belongs to the main queue, so it is cleared there, after success and failure
        // alike. Otherwise one failed download would block all later ones.
        onMain([weak] {
            if (auto self = weak.lock()) self->isBackgroundDownloadingApp_ = false;
        });
        if (result.isSuccess() && result.value()) {
            logInfo("App changed and new version downloaded in background.");
        } else {
            logInfo("downloadInBackground returned. No App changes detected.");
        }
    });
}

// --- The page ---

void VSDKBootstrapper::attachDraftQueueProxy() {
    // The proxy is looked up anew on each call, so the plugin gets the one the worker environment
    // has at that moment.
    draftQueuePlugin_->setDraftQueue(workerEnvironment()->draftQueueProxy());
    logInfo("Set draftQueue from workerEnv's draftQProxy!!!");
}

void VSDKBootstrapper::loadWebviewHTML() {
    std::weak_ptr<VSDKBootstrapper> weak = shared_from_this();
    bootstrapManager_->webViewHTML([weak](platform::foundation::Result<std::string> page) {
        onMain([weak, page = std::move(page)] {
            if (auto self = weak.lock()) self->didGeneratePage(page);
        });
    });
}

void VSDKBootstrapper::didGeneratePage(platform::foundation::Result<std::string> page) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A failed generation leaves the booted flag and the page's web view as they were and replaces
    // only what is shown.
    if (!page.isSuccess()) {
        logError("webViewHTML failed " + page.error()->description());
        displayError(page.error());
        return;
    }
    lastBootstrappedApp_ = page.value();
    isVWRBootstrapped_ = true;
    loadCachedHTML();
}

void VSDKBootstrapper::loadCachedHTML() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (!lastBootstrappedApp_) return;
    std::weak_ptr<VSDKBootstrapper> weak = shared_from_this();
    // The page is taken out now and not when the block runs, so a second call before that turn
    // finds nothing and the page loads once.
    onMain([weak, html = *std::exchange(lastBootstrappedApp_, std::nullopt)] {
        auto self = weak.lock();
        if (!self) {
            logError("Worker is not ready!!!");
            return;
        }
        // The view is resolved in this turn, so one set after the block was queued still gets the
        // page. Remembering it lets loadPageForBoot tell whether the current view has had the
        // page.
        self->pageWebView_ = self->webView();
        self->webView()->loadHTMLString(html, self->instanceURL_);
        logInfo("Loaded cached html into webview!!!");
        self->attachDraftQueueProxy();
    });
}

void VSDKBootstrapper::displayError(const ErrorPtr& error) {
    DISPATCH_ASSERT_MAIN_THREAD();
    logError("Bootstrapp failed: " + describe(error));
    const std::string text = error ? error->description() : "unknown error";
    webView()->loadHTMLString("<html><body><h1>" + platform::foundation::htmlEscaped(text) + "</h1></body></html>",
                              std::nullopt);
}

VSDKBootstrapper::~VSDKBootstrapper() {
    // A web view may only be destroyed on the main thread; the last owner can be a block on another queue.
    if (webView_ && !platform::dispatch::MainQueue::isMainThread()) onMain([webView = std::move(webView_)] {});
}

std::shared_ptr<RuntimeWebView> VSDKBootstrapper::webView() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Made here and not in the constructor, so the bootstrapper itself can be constructed off the
    // main thread. After setWebView with null, the next call makes a new view.
    if (!webView_) webView_ = webViewFactory_();
    return webView_;
}

// Setting a view loads nothing into it; the page follows with the next boot, when loadPageForBoot
// sees that the view has changed.
void VSDKBootstrapper::setWebView(std::shared_ptr<RuntimeWebView> webView) {
    DISPATCH_ASSERT_MAIN_THREAD();
    webView_ = std::move(webView);
}

// --- The container's boot ---

void VSDKBootstrapper::boot(std::function<void(ErrorPtr)> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Reading and clearing in one step makes one invalidation cause one download. An invalidation
    // set while that boot runs stays for the next call.
    if (!modulesInvalidated_.exchange(false)) {
        loadPageForBoot();
        return;
    }
    std::weak_ptr<VSDKBootstrapper> weak = shared_from_this();
    // Reuses the last boot's context, so a root activity is started only if there is none.
    bootstrap(false, vwrO11yContext(), [weak, completion = std::move(completion)](ErrorPtr error) {
        // The extra turn lets bootstrap finish its own steps first. The completion is called even
        // if the bootstrapper is gone by then.
        onMain([weak, completion, error] {
            auto self = weak.lock();
            if (error) {
                if (self) self->displayError(error);
            } else {
                logInfo("Runtime loaded on WebView");
            }
            completion(error);
        });
    });
}

// If the page went to view A and the container then set view B, the next boot generates it again
// for B; once it is loaded there, a further boot does nothing. A destroyed view A compares as null
// and so also leads to a new page.
void VSDKBootstrapper::loadPageForBoot() {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (lastBootstrappedApp_) {
        loadCachedHTML();
        return;
    }
    // The page went to the web view of its day (the bootstrapper's own, before a container set its view),
    // so the booting container would never hear a ready report: generate it again for the current web
    // view. A page that went to the current view reports to it: loading it again would end whatever the
    // page was asked meanwhile (a route in flight). Before the first boot has a page, that boot loads it.
    if (isVWRBootstrapped_ && pageWebView_.lock() != webView()) loadWebviewHTML();
}

// --- Host app delegate ---

void VSDKBootstrapper::sendRequest(const platform::foundation::URLRequest& request,
                                   std::shared_ptr<const outside::observability::InstrumentationContext>,
                                   corvessa::HostApp::SendCompletion completion) {
    // The instrumentation context is not passed on; the client gets just the request and the
    // completion.
    networkClient_->sendRequest(request, std::move(completion));
}

void VSDKBootstrapper::onModuleInvalidation(const std::string& moduleName) {
    logInfo("Received invalidate Module for: " + moduleName + ".");
    std::vector<ModuleInvalidationListener> listeners;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the listeners run without the lock. One of them may then register another
        // listener, which first hears of the next invalidation. Listeners are only told:
        // modulesInvalidated_ is set separately.
        listeners = externalModuleInvalidationListeners_;
    }
    for (const auto& listener : listeners) listener(moduleName);
}

void VSDKBootstrapper::registerOnModuleInvalidation(ModuleInvalidationListener listener) {
    std::lock_guard lock(mutex_);
    // Listeners stay for the bootstrapper's lifetime, so one that holds it strongly would keep it
    // alive for good.
    externalModuleInvalidationListeners_.push_back(std::move(listener));
}

std::vector<corvessa::WorkerPlugin> VSDKBootstrapper::workerEnvironmentPlugins() {
    // The workers get the same store object that sqliteStore() returns, not a copy.
    return {corvessa::WorkerPlugin::custom(sqliteStore_),
            corvessa::WorkerPlugin::network(std::make_shared<NetworkAdapterBacking>())};
}

std::shared_ptr<corvessa::WorkerEnvironment> VSDKBootstrapper::workerEnvironment() const {
    return bootstrapManager_->workerEnvironment(kWorkerName);
}

VSDKBootstrapper::Context VSDKBootstrapper::vwrO11yContext() const {
    // Another thread may be replacing the context in bootstrap, so it is copied out under the
    // lock.
    std::lock_guard lock(mutex_);
    return vwrO11yContext_;
}

}  // namespace gallowin
