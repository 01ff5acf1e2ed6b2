// Boots the signed-in user's web runtime, from the application in the cache or after a download, up to
// a page in the runtime's web view and a worker environment whose native services are live. It sees the
// boot manager through BootstrapProtocol (and keeps the concrete manager, when there is one, for the
// hybrid container), answers the host app as its delegate, and is booted by the container's runtime
// controller through its RuntimeBooter.
//
// Boots ("[Gallowin] " lines through VSDKLogger):
// - from the cache: the workers boot from production; a missing manifest, or a module missing from the
//   production store, switches to a download in the same call; any other outcome, failure included, goes to the completion and starts one background
//   download (a no-op while one runs) whose new version waits in staging for the next boot. Cache boots
//   that overlap share one worker boot.
// - with a download: downloads that overlap share one download and one worker boot; every waiting
//   completion gets the same error, in call order.
// After a successful boot the page's draft-queue plugin is pointed at the worker's draft queue proxy and
// the page is generated and loaded into the web view with the instance URL as base; a page failure shows
// an error page (its text HTML-escaped, no base URL).
//
// Thread safety: `bootstrap` may be called from any thread; its choice of path, the waiting lists and all
// page state change on the main queue. Completions of `bootstrap` run on the main queue. `boot`,
// `loadCachedHTML`, `webView` and `setWebView` REQUIRE the main thread. Flags and listeners may be used
// from any thread. Running boots keep the bootstrapper alive until they complete.
#pragma once

#include "Corvessa/MHC/RuntimeBootstrapper.h"
#include "Dastrel/Sources/CumulexPluginDastrel/DraftQueue/DraftQueuePlugin.h"
#include "Dastrel/Sources/SqliteStore/SQLiteStore.h"
#include "Gallowin/Domain/Runtime/BootstrapProtocol.h"
#include "Gallowin/Domain/Runtime/GallowinAppDelegate.h"
#include "Gallowin/Domain/Runtime/GallowinAppProtocol.h"
#include "Gallowin/Domain/Runtime/RuntimeBooter.h"
#include "Gallowin/Domain/Runtime/RuntimeWebView.h"
#include "Gallowin/Export.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Outside/QuorvaneSDK/QVUserAccount.h"
#include "Platform/Foundation/URL.h"
#include "Skelmira/O11yNetworkClient.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gallowin {

class GALLOWIN_EXPORT VSDKBootstrapper : public corvessa::RuntimeBootstrapper,
                                         public GallowinAppDelegate,
                                         public std::enable_shared_from_this<VSDKBootstrapper> {
public:
    using Context = BootstrapProtocol::Context;
    using Completion = std::function<void(platform::foundation::ErrorPtr)>;
    using ModuleInvalidationListener = std::function<void(const std::string&)>;
    using WebViewFactory = std::function<std::shared_ptr<RuntimeWebView>()>;

    static constexpr const char* kWorkerName = "worker";
    static constexpr const char* kRootActivityName = "OfflineApp runtime";

    // Null, after logging "[Gallowin] Failed to initialize Bootman due to missing instance url" (error),
    // when the user has no instance URL or one that is not https (the runtime runs the code it downloads
    // from there). Otherwise sets itself as `app`'s delegate and as its booter's proxy. `containerManager`
    // is the concrete boot manager behind `bootstrapManager` (null in tests); `webViewFactory` makes the
    // web view on first use (by default a new PlatformRuntimeWebView).
    // REQUIRES: `store`, `bootstrapManager`, `app` and `session` are not null.
    static std::shared_ptr<VSDKBootstrapper> make(std::shared_ptr<outside::quorvanesdk::QVUserAccount> user,
                                                  std::shared_ptr<dastrel::SQLiteStore> store,
                                                  std::shared_ptr<BootstrapProtocol> bootstrapManager,
                                                  std::shared_ptr<GallowinAppProtocol> app,
                                                  std::shared_ptr<outside::observability::InstrumentedSession> session,
                                                  std::shared_ptr<corvessa::BootstrapManager> containerManager = nullptr,
                                                  WebViewFactory webViewFactory = nullptr);
    // The web view is let go on the main queue when the last owner drops the bootstrapper elsewhere.
    ~VSDKBootstrapper();
    VSDKBootstrapper(const VSDKBootstrapper&) = delete;
    VSDKBootstrapper& operator=(const VSDKBootstrapper&) = delete;

    // Boots the runtime (see the header comment). Without a context a root activity "OfflineApp runtime"
    // is started on the session for this boot and stopped after its completion; the boot's context is
    // kept for later boots. `completion` is called exactly once, on the main queue, before the page is
    // generated.
    void bootstrap(bool fromCacheIfAvailable, Context context, Completion completion);

    // The runtime controller's boot: after a module invalidation a download and re-boot whose outcome
    // goes to `completion` (a failure also shows the error page); otherwise the pending page is loaded, or,
    // when the runtime is booted and its page was already loaded, the page is generated again and loaded
    // into the current web view, and `completion` is not called (the page reports its own readiness).
    void boot(std::function<void(platform::foundation::ErrorPtr)> completion) override;

    void registerOnModuleInvalidation(ModuleInvalidationListener listener);
    // Loads a generated page that is still pending, once, one main-queue turn later.
    void loadCachedHTML();

    // GallowinAppDelegate.
    void sendRequest(const platform::foundation::URLRequest& request,
                     std::shared_ptr<const outside::observability::InstrumentationContext> context,
                     corvessa::HostApp::SendCompletion completion) override;
    void onModuleInvalidation(const std::string& moduleName) override;
    // A new list: the record store, then a network plugin over a new network adapter backing.
    std::vector<corvessa::WorkerPlugin> workerEnvironmentPlugins() override;

    // The web view, made on first use.
    std::shared_ptr<RuntimeWebView> webView();
    void setWebView(std::shared_ptr<RuntimeWebView> webView);

    // The boot manager's environment "worker"; never null.
    std::shared_ptr<corvessa::WorkerEnvironment> workerEnvironment() const;
    const std::shared_ptr<RuntimeBooter>& mhcBooter() const { return runtimeBooter_; }
    const std::shared_ptr<dastrel::DraftQueuePlugin>& draftQueuePlugin() const { return draftQueuePlugin_; }
    const std::shared_ptr<BootstrapProtocol>& bootstrapManager() const { return bootstrapManager_; }
    const std::shared_ptr<corvessa::BootstrapManager>& containerManager() const { return containerManager_; }
    const std::shared_ptr<dastrel::SQLiteStore>& sqliteStore() const { return sqliteStore_; }
    const std::shared_ptr<GallowinAppProtocol>& app() const { return app_; }
    const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedSession() const {
        return instrumentedSession_;
    }
    const platform::foundation::URL& instanceURL() const { return instanceURL_; }

    // The context of the last boot.
    Context vwrO11yContext() const;
    bool isVWRBootstrapped() const { return isVWRBootstrapped_; }
    bool modulesInvalidated() const { return modulesInvalidated_; }
    // Set by the runtime plugin when script invalidated modules; the next `boot` downloads again.
    void setModulesInvalidated(bool invalidated) { modulesInvalidated_ = invalidated; }

private:
    struct Token {};

public:
    VSDKBootstrapper(Token, std::shared_ptr<outside::quorvanesdk::QVUserAccount> user, platform::foundation::URL instanceURL,
                     std::shared_ptr<dastrel::SQLiteStore> store, std::shared_ptr<BootstrapProtocol> bootstrapManager,
                     std::shared_ptr<GallowinAppProtocol> app,
                     std::shared_ptr<outside::observability::InstrumentedSession> session,
                     std::shared_ptr<corvessa::BootstrapManager> containerManager, WebViewFactory webViewFactory);

private:
    // Main queue from here on.
    void startBoot(bool fromCacheIfAvailable, Context context, Completion completion);
    void bootFromCache(Context context, Completion completion);
    void finishCacheBoot(Context context, platform::foundation::ErrorPtr error);
    void downloadThenBoot(Context context, Completion completion);
    void releaseDownloadWaiters(platform::foundation::ErrorPtr error);
    void downloadInBackground(Context context);
    void loadWebviewHTML();
    void loadPageForBoot();
    void didGeneratePage(platform::foundation::Result<std::string> page);
    void displayError(const platform::foundation::ErrorPtr& error);
    void attachDraftQueueProxy();
    // Any thread: the worker boot, its log line, then `completion` with its error.
    void bootstrapWorkerEnvironment(Context context, Completion completion);

    const std::shared_ptr<outside::quorvanesdk::QVUserAccount> currentUser_;
    const platform::foundation::URL instanceURL_;
    const std::shared_ptr<skelmira::O11yNetworkClient> networkClient_;
    const std::shared_ptr<dastrel::SQLiteStore> sqliteStore_;
    const std::shared_ptr<BootstrapProtocol> bootstrapManager_;
    const std::shared_ptr<corvessa::BootstrapManager> containerManager_;
    const std::shared_ptr<GallowinAppProtocol> app_;
    const std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession_;
    const std::shared_ptr<RuntimeBooter> runtimeBooter_ = std::make_shared<RuntimeBooter>();
    const std::shared_ptr<dastrel::DraftQueuePlugin> draftQueuePlugin_ = dastrel::DraftQueuePlugin::make();
    const WebViewFactory webViewFactory_;

    std::atomic<bool> isVWRBootstrapped_{false};
    std::atomic<bool> modulesInvalidated_{false};

    mutable std::mutex mutex_;  // guards the context and the listeners
    Context vwrO11yContext_;
    std::vector<ModuleInvalidationListener> externalModuleInvalidationListeners_;

    // Main queue only.
    std::shared_ptr<RuntimeWebView> webView_;
    // The web view the last generated page went to.
    std::weak_ptr<RuntimeWebView> pageWebView_;
    std::optional<std::string> lastBootstrappedApp_;
    std::vector<Completion> completionsWaitingDownload_;
    std::vector<Completion> completionsWaitingCacheBoot_;
    bool isBackgroundDownloadingApp_ = false;
};

}  // namespace gallowin
