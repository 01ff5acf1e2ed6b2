// The web runtime's main object. It owns the resource store pair, the resource downloader, the module
// manager with its store pair, the binary data manager, the web view's module plugin and "nativeimage"
// scheme handler, the local static-resource server and the named worker environments, all made from one
// host, one observability session and one configuration (tests may substitute the server through
// BootstrapManagerParts).
//
// It downloads the application into the staging stores and marks them ready (downloadApp), promotes a
// ready and complete staging copy to production, builds the page (webViewHTML) and boots the workers
// (bootstrapWorkerEnvironments) from production. Promotion survives a kill at any point: the roles both
// pairs will take are recorded in one write first (PromotionRecord), roles switch before anything is
// cleared, and a new manager finishes a recorded promotion before it pairs the stores. A download first
// removes both staging "isUpdateReady" marks, durably before any staged write (else it fails), and
// writes them last, after the stores made the downloaded
// resources and modules (written with deferred durability) durable together; downloads never overlap (a
// second call joins the running one) and never run beside a promotion.
//
// Ownership: held by std::shared_ptr. Everything that leads back to the manager holds it weakly (worker
// environments, notification blocks, asynchronous steps); a step that finds it gone does nothing more and
// its completion is then never called. Releasing the manager stops the local server, removes its
// observers and removes its log action unless a later manager installed its own.
//
// Thread safety: every operation may be called from any thread. Download completions run on the main
// queue (a first download whose manifest fetch failed: on the delivering thread); a cached page and the
// missing-manifest failure are answered on the caller's thread before the call returns; a generated
// page and the worker boot complete on the global default queue.
#pragma once

#include "Corvessa/Binary/BinaryDataManager.h"
#include "Corvessa/BootManager/BootstrapConfiguration.h"
#include "Corvessa/Bootstrap/BootstrapError.h"
#include "Corvessa/BootManager/BootstrapManagerParts.h"
#include "Corvessa/BootManager/LocalResourceServer.h"
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Bootstrap/ResourceDownloader.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Console/DebugConsoleAction.h"
#include "Corvessa/Export.h"
#include "Corvessa/Local/NativeImageSchemeHandler.h"
#include "Corvessa/Local/SchemeHandlerBinaryDelegate.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Corvessa/Module/ModuleManagementPlugin.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Prefetch/StaticResourceOperationDelegate.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {
class WebView;
}

namespace corvessa {

class DebugConsoleView;

class CORVESSA_EXPORT BootstrapManager : public std::enable_shared_from_this<BootstrapManager>,
                                         public SchemeHandlerBinaryDelegate,
                                         public StaticResourceOperationDelegate {
public:
    using Context = std::shared_ptr<const outside::observability::InstrumentationContext>;
    // Success: whether new application data waits in staging.
    using DownloadCompletion = std::function<void(platform::foundation::Result<bool>)>;
    using PageCompletion = std::function<void(platform::foundation::Result<std::string>)>;
    // Empty: success.
    using ErrorCompletion = std::function<void(platform::foundation::ErrorPtr)>;

    // Posted with user info {"localProxyPortKey": port} when the local server moved to a new port.
    static constexpr const char* kLocalProxyPortDidChange = "localProxyPortDidChange";
    static constexpr const char* kLocalProxyPortKey = "localProxyPortKey";

    // Finishes a recorded promotion, then builds the parts in order (resource pair, downloader, module
    // manager, binary data manager, module plugin, local server), installs the log action, writes
    // "isLogCollectionEnabled" (unless it holds that value already), sets up console capture when asked, logs "BootstrapManager initialized:
    // <manifest URL>[ (bundling)]." and observes the application's activation notifications. Throws the
    // first error of a step (VWRConfigurationError, the host's store error, DuoCacheStore::Error, the
    // server's StaticResourceServerError); nothing of the later steps has happened then. An unset
    // server factory in `parts` gives the running system's server.
    // REQUIRES: `session` is not null.
    static std::shared_ptr<BootstrapManager> make(std::shared_ptr<HostApp> hostApp,
                                                  std::shared_ptr<outside::observability::InstrumentedSession> session,
                                                  BootstrapConfiguration configuration,
                                                  BootstrapManagerParts parts = {});
    ~BootstrapManager() override;
    BootstrapManager(const BootstrapManager&) = delete;
    BootstrapManager& operator=(const BootstrapManager&) = delete;

    const BootstrapConfiguration& configuration() const { return configuration_; }
    const platform::foundation::URL& remoteEndpointURL() const { return remoteEndpointURL_; }
    const std::shared_ptr<DuoCacheStore>& resourceStore() const { return resourceStore_; }
    const std::shared_ptr<ModuleManager>& moduleManager() const { return moduleManager_; }
    const std::shared_ptr<BinaryDataManager>& binaryDataManager() const { return binaryDataManager_; }
    // The local static-resource server; the web container reads its permissionUserAgentValue() and
    // certificatePEM() when the configuration wants the proxy.
    const std::shared_ptr<LocalResourceServer>& localServer() const { return localServer_; }
    // The web view's handler of the "nativeimage" scheme, made on first use and the same object after
    // that; it asks this manager (held weakly) for the images' bytes.
    std::shared_ptr<NativeImageSchemeHandler> nativeImageSchemeHandler();

    // --- Download and update ---

    // Downloads the application into staging (no cached manifest) or checks the cached one against the
    // server and downloads a change. The compared manifest is the staged one when staging holds a ready
    // copy, else production's. A ready staged copy that still matches the server is kept (success(true));
    // an unchanged production copy gives success(false). Any failure clears both staging stores and
    // reports failedManifestDownload, failedResourceModuleDownloads or failedAppUpdate. A call made while
    // a download runs joins it and gets its result.
    void downloadApp(Context context, DownloadCompletion completion);

    // --- Promotion, page and local server ---

    // Promotes the staging copy when both staging stores are marked ready and no download runs: a copy
    // that is not complete (isStagedCopyComplete) is cleared from both staging stores instead. Runs on
    // the caller's thread.
    void promoteCachesIfReady();
    // The page, from the production cache (answered before returning, with the port substituted) or
    // generated once on the global queue and cached. No production manifest: manifestMissing at once.
    // When the proxy is wanted and the local server cannot start, the page is the one generated with
    // the proxy off (its own cache key), never one pointing at a dead port.
    void webViewHTML(PageCompletion completion);
    // Sets the locale of the web view's module plugin (none, or the default locale in any spelling,
    // clears it) and loads the page into `webView` on the main queue, then completes with nothing. A page
    // failure is logged and handed on without touching the view.
    // REQUIRES: `webView` lives until the completion ran.
    void setAlternateLocale(std::optional<Locale> locale, std::shared_ptr<platform::web::WebView> webView,
                            ErrorCompletion completion);
    // Empties both resource stores, both module stores and the binary data cache.
    void clearBootstrapData();
    // The application leaves / re-enters the foreground: a running local server is stopped, and started
    // again at the next resume with "localProxyPortDidChange" posted (a failed start retries next time).
    void appWillResign();
    void appDidResume();

    // The production text of a resource, or nothing.
    std::optional<std::string> cachedResource(const ResourceMetadata& resource) const;
    // The production definitions of a module and its dependencies; empty when it is not cached.
    std::vector<ModuleDefinition> cachedModule(const ModuleReference& reference) const;
    // "GeneratedHTML_imagesDisabled" or "GeneratedHTML_imagesEnabled".
    std::string htmlCacheKey() const;

    // --- Worker environments and plugins ---

    // Promotes a ready copy, then makes the environments of the production manifest's workers (dropping
    // the others) and boots them one after another on the global queue, stopping at the first failure.
    // No production manifest: manifestMissing at once.
    void bootstrapWorkerEnvironments(Context context, ErrorCompletion completion);
    // The environment of `name`, made (not booted) when there is none yet.
    std::shared_ptr<WorkerEnvironment> workerEnvironment(const std::string& name);
    // Makes the environments of the manifest's workers and drops those of other names.
    void createWorkerEnvironmentIfNeeded(const Manifest& manifest);
    // A new list: the host's worker plugins (a network adapter made cache-aware and instrumented), the
    // observability plugin, the script logger, the binary store plugin, then `extra`.
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> cumulexPlugins(
        const std::vector<std::shared_ptr<outside::cumulex::Plugin>>& extra);
    // The web view's plugins, made on first use and the same objects after that.
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> plugins();

    // --- Developer console ---

    // The console's root screen over this manager's manifest URL, configuration, resource store pair,
    // module store pair and binary cache store, with the host's `customActions` (none or an empty list:
    // no "Custom Actions" section). Built on the caller's thread, which must be the main thread.
    std::shared_ptr<const DebugConsoleView> debugConsoleView(
        std::optional<std::vector<DebugConsoleAction>> customActions) const;

    // --- The binary cache, passed through to the binary data manager for the host ---

    // The number of entries of "BinaryCache".
    std::int64_t cachedBinaryDataCount() const;
    // The keys of "BinaryCache" that are URLs, in the store's key order; none when it cannot list them.
    std::vector<platform::foundation::URL> cachedBinaryDataURLs() const;
    void binaryDataWithCacheStatus(const platform::foundation::URL& url,
                                   BinaryDataManager::CacheStatusCompletion completion);
    // Removes the entry under `url`'s exact text; the store's answer.
    bool deleteBinaryData(const platform::foundation::URL& url);
    void deleteBinaryData(const std::vector<platform::foundation::URL>& urls);
    void deleteExpiredBinaryData();
    void deleteAllBinaryData();

    // From the binary cache (an expired entry is delivered and refreshed behind), else the record data
    // service's binary store, else a download (cached unless caching is off).
    void schemeHandlerBinaryData(const platform::foundation::URL& url,
                                 SchemeHandlerBinaryDelegate::Completion completion) override;
    bool shouldPrefetchStaticResources() override;
    std::vector<std::string> foundStaticResourceUrls() override;
    void prefetchWillBegin() override;

private:
    struct Token {};

public:
    BootstrapManager(Token, std::shared_ptr<HostApp> hostApp,
                     std::shared_ptr<outside::observability::InstrumentedSession> session,
                     BootstrapConfiguration configuration, BootstrapManagerParts parts);

private:
    // Download and update steps.
    void startDownload(Context context);
    void finishDownload(platform::foundation::Result<bool> result);
    void downloadBootstrapData(std::optional<Manifest> manifest, std::shared_ptr<ConsoleTask> task, Context context,
                               std::function<void(std::optional<BootstrapError>)> completion);
    // Downloads the manifest's resources and modules into staging and, when all arrived, the manifest
    // itself, all made durable together before `completion`.
    void downloadResourcesAndModules(const Manifest& manifest, std::shared_ptr<ConsoleTask> task, Context context,
                                     std::function<void(std::optional<BootstrapError>)> completion);
    void updateApp(const Manifest& manifest, bool isStagedCopy, std::shared_ptr<ConsoleTask> task, Context context,
                   DownloadCompletion completion);
    void clearStaging();
    // Removes both staging "isUpdateReady" marks and makes the removal durable, so that no staged write
    // reaches the disk while an old mark could come back after a system crash. False when the stores
    // could not put the removal on disk.
    bool removeReadyMarksDurably();
    void markStagingReady();

    // Page steps.
    // Records the promotion durably, switches the roles and clears the old production stores; false, with
    // nothing changed, when the record could not be put on disk.
    bool promoteStagedCopy();
    void generatePage(const Manifest& manifest, bool useProxy, const std::string& cacheKey,
                      std::shared_ptr<ConsoleTask> task, PageCompletion completion);
    // The page generated from production and cached under `cacheKey`, or the generation's error; ends
    // `task`.
    platform::foundation::Result<std::string> generatedPage(const Manifest& manifest, bool useProxy,
                                                            const std::string& cacheKey,
                                                            const std::shared_ptr<ConsoleTask>& task);
    std::string deliverablePage(const std::string& page) const;
    bool ensureLocalServer();

    void setupNotifications();
    void teardownNotifications();
    void installLogAction();
    // Stores the log collection setting in the user defaults when they do not hold it already.
    void recordLogCollectionSetting() const;
    void removeLogAction();

    const std::shared_ptr<outside::observability::InstrumentedSession> instrumentedSession_;
    const std::shared_ptr<outside::observability::Instrumentation> instrumentation_;
    const std::shared_ptr<HostApp> hostApp_;  // the instrumented wrapper
    const platform::foundation::URL remoteEndpointURL_;
    const BootstrapConfiguration configuration_;
    std::shared_ptr<KeyValueStore> promotionStore_;
    std::shared_ptr<DuoCacheStore> resourceStore_;
    std::shared_ptr<ResourceDownloader> resourceDownloader_;
    std::shared_ptr<ModuleManager> moduleManager_;
    std::shared_ptr<BinaryDataManager> binaryDataManager_;
    std::shared_ptr<ModuleManagementPlugin> webViewModulePlugin_;
    std::shared_ptr<LocalResourceServer> localServer_;
    std::uint64_t logActionGeneration_ = 0;

    // Guards the download state and the promotion, so the two never overlap.
    std::mutex stagingMutex_;
    bool downloadRunning_ = false;
    std::vector<DownloadCompletion> waitingDownloads_;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<WorkerEnvironment>> workerEnvironments_;
    std::optional<std::vector<std::shared_ptr<outside::cumulex::Plugin>>> plugins_;
    std::shared_ptr<NativeImageSchemeHandler> nativeImageSchemeHandler_;
    bool localServerWasSuspended_ = false;
    std::vector<platform::foundation::NotificationCenter::Token> observers_;
};

}  // namespace corvessa
