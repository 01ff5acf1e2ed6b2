/*
 * Builds and connects the parts of one boot manager: stores, resource downloader, module manager,
 * binary data manager, web view plugin and local server. Network requests of the downloader go
 * through the instrumented host app, and the binary data manager downloads through that
 * downloader. Afterwards the manager reacts to application notifications: it stops a running local
 * server when the application resigns active and starts it again on return. `mutex_` guards the
 * observer tokens and the suspension flag, while the process-wide log action has its own mutex and
 * owner number.
 */
#include "Corvessa/BootManager/BootstrapManager.h"

#include "Corvessa/BootManager/PromotionRecord.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Instrumentation/InstrumentedHostApp.h"
#include "Corvessa/Module/ModuleLoadingTaskCenter.h"
#include "Platform/Foundation/ApplicationNotifications.h"
#include "Platform/Foundation/UserDefaults.h"

#include <utility>

namespace corvessa {

namespace {

constexpr double kMultipleModuleLoadSizeLimit = 800;
constexpr const char* kLogCollectionKey = "isLogCollectionEnabled";

// The log action belongs to the manager that installed it last; a released manager removes it only
// while it is still its own.
std::mutex logActionMutex;
std::uint64_t logActionOwner = 0;

ModuleManager::Configuration moduleConfiguration(const BootstrapConfiguration& configuration) {
    return {configuration.vwrConfiguration.baseURL(), configuration.useModuleBundling, configuration.localModuleLoader,
            false};
}

}  // namespace

std::shared_ptr<BootstrapManager> BootstrapManager::make(
    std::shared_ptr<HostApp> hostApp, std::shared_ptr<outside::observability::InstrumentedSession> session,
    BootstrapConfiguration configuration, BootstrapManagerParts parts) {
    auto manager = std::make_shared<BootstrapManager>(Token{}, std::move(hostApp), std::move(session),
                                                      std::move(configuration), std::move(parts));
    // Observers are added after construction because `shared_from_this` needs an owning
    // `shared_ptr`, which does not exist while the constructor runs.
    manager->setupNotifications();
    return manager;
}

// The initializers depend on order: the session member is read by the two after it, and the
// endpoint URL is taken from `configuration` before that is moved. The body must therefore use
// `configuration_`, as the parameter has been moved from.
BootstrapManager::BootstrapManager(Token, std::shared_ptr<HostApp> hostApp,
                                   std::shared_ptr<outside::observability::InstrumentedSession> session,
                                   BootstrapConfiguration configuration, BootstrapManagerParts parts)
    : instrumentedSession_(std::move(session)),
      instrumentation_(instrumentedSession_->instrumentation("BootstrapManager")),
      hostApp_(std::make_shared<InstrumentedHostApp>(hostApp, instrumentedSession_)),
      remoteEndpointURL_(configuration.vwrConfiguration.endpointURL()),
      configuration_(std::move(configuration)) {
    // First, so that what the stores report while they are opened reaches the host's log.
    installLogAction();
    // Comes before the stores below are opened, so they are opened after a recorded promotion has
    // been finished.
    PromotionRecord::finishRecordedPromotion(*hostApp);
    promotionStore_ = hostApp->cache(PromotionRecord::kStoreID);
    // This lambda refers to the constructor's parameter, so it may be called just while the
    // constructor runs. The downloader's lambda below captures its host by value and has no such
    // limit.
    resourceStore_ = DuoCacheStore::makeResourceCacheStore(
        [&hostApp](const std::string& storeID) { return hostApp->cache(storeID); });
    resourceDownloader_ = ResourceDownloader::make(
        [host = hostApp_](const platform::foundation::URLRequest& request, ResourceDownloader::Context context,
                          HostApp::SendCompletion completion) {
            host->sendRequest(request, std::move(context), std::move(completion));
        },
        instrumentedSession_);
    moduleManager_ = ModuleManager::make(hostApp_, moduleConfiguration(configuration_), instrumentedSession_,
                                         ModuleLoadingTaskCenter::make(), kMultipleModuleLoadSizeLimit);
    // The lambda shares ownership of the downloader and does not capture the manager, so it cannot
    // keep the manager alive.
    binaryDataManager_ = BinaryDataManager::make(
        *hostApp,
        [downloader = resourceDownloader_](const platform::foundation::URL& url, std::int64_t defaultMaxAge,
                                           BinaryDataManager::Completion completion) {
            downloader->fetchBinaryData(url, defaultMaxAge, nullptr, std::move(completion));
        },
        configuration_.binaryDataMaxAge, configuration_.disableBinaryCache);
    webViewModulePlugin_ = std::make_shared<ModuleManagementPlugin>(moduleManager_, instrumentedSession_);
    // Needs the binary data manager, so it comes after it. The destructor and both notification
    // handlers use the server without a null check, so the result must not be null. The server is
    // not started here.
    localServer_ = std::move(parts).completed().makeLocalServer(configuration_.vwrConfiguration.baseURL(), binaryDataManager_);
    recordLogCollectionSetting();
    if (configuration_.captureVelmoraLogs) ConsoleCapture::setupDebugConsoleLoggers();
    Logger::info("BootstrapManager initialized: " + remoteEndpointURL_.absoluteString() +
                     (configuration_.useModuleBundling ? " (bundling)" : "") + ".",
                 Logger::Subsystem::bootstrap, Logger::Category::unspecified);
}

// The log action goes last, so that lines logged while the server stops can still reach the host
// app, which lives until the body has ended.
BootstrapManager::~BootstrapManager() {
    localServer_->stop();
    teardownNotifications();
    removeLogAction();
}

void BootstrapManager::recordLogCollectionSetting() const {
    // Writing the defaults flushes their file to disk, so a relaunch with the same setting writes nothing.
    auto defaults = platform::foundation::UserDefaults::standard();
    const platform::foundation::JSON enabled = configuration_.captureVelmoraLogs;
    if (defaults->object(kLogCollectionKey) != enabled) defaults->set(kLogCollectionKey, enabled);
}

// Number and action change under one lock, so the highest number always belongs to the action
// installed last. The action holds the host weakly, as the logger would otherwise keep it alive;
// once the host is gone, lines are dropped.
void BootstrapManager::installLogAction() {
    std::lock_guard lock(logActionMutex);
    logActionGeneration_ = ++logActionOwner;
    Logger::setLogAction([host = std::weak_ptr<HostApp>(hostApp_)](const std::string& line, LogLevel level) {
        if (auto strongHost = host.lock()) strongHost->logMessage(line, level);
    });
}

// If manager A took number 1 and manager B number 2, releasing A finds 2 and leaves B's action in
// place; releasing B finds its own number and clears the action.
void BootstrapManager::removeLogAction() {
    std::lock_guard lock(logActionMutex);
    if (logActionOwner == logActionGeneration_) Logger::setLogAction(nullptr);
}

void BootstrapManager::setupNotifications() {
    auto& center = platform::foundation::NotificationCenter::defaultCenter();
    // With strong captures the notification center would keep the manager alive, and the
    // destructor that removes the observers would never run.
    std::weak_ptr<BootstrapManager> weakSelf = shared_from_this();
    auto willResign = center.addObserver(platform::foundation::kApplicationWillResignActiveNotification,
                                         [weakSelf](const platform::foundation::Notification&) {
                                             if (auto self = weakSelf.lock()) self->appWillResign();
                                         });
    auto didResume = center.addObserver(platform::foundation::kApplicationDidBecomeActiveNotification,
                                        [weakSelf](const platform::foundation::Notification&) {
                                            if (auto self = weakSelf.lock()) self->appDidResume();
                                        });
    std::lock_guard lock(mutex_);
    observers_ = {willResign, didResume};
}

void BootstrapManager::teardownNotifications() {
    std::vector<platform::foundation::NotificationCenter::Token> observers;
    {
        // The tokens are taken out under the lock but removed without it, because the handlers
        // lock `mutex_` themselves. A second call finds an empty list and does nothing.
        std::lock_guard lock(mutex_);
        observers.swap(observers_);
    }
    for (auto token : observers) platform::foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

void BootstrapManager::clearBootstrapData() {
    resourceStore_->clearAll();
    moduleManager_->clearCache();
    binaryDataManager_->clearCache();
    Logger::info("All caches are cleared!", Logger::Subsystem::bootstrap, Logger::Category::cache);
}

void BootstrapManager::appWillResign() {
    // A server that was not running leaves the flag alone, so returning to the foreground does not
    // start one that was never in use.
    if (!localServer_->isRunning()) return;
    {
        std::lock_guard lock(mutex_);
        // Set before the stop, in a block of its own, so that `mutex_` is not held while the
        // server shuts down.
        localServerWasSuspended_ = true;
    }
    localServer_->stop();
}

// Restarts the server just when `appWillResign` stopped it. The flag is cleared last: if `start`
// throws a platform error, the flag stays true and the next activation tries again. Once a start
// succeeds, the port is posted, the flag becomes false and further activations return at once.
void BootstrapManager::appDidResume() {
    {
        std::lock_guard lock(mutex_);
        if (!localServerWasSuspended_) return;
    }
    int port = 0;
    try {
        port = localServer_->start();
    } catch (const platform::foundation::Error&) {
        return;
    }
    // The new start may give another port, so listeners must take the one posted here. `mutex_` is
    // not held, which leaves them free to call back into the manager.
    platform::foundation::NotificationCenter::defaultCenter().post(kLocalProxyPortDidChange,
                                                                   {{kLocalProxyPortKey, port}});
    std::lock_guard lock(mutex_);
    localServerWasSuspended_ = false;
}

}  // namespace corvessa
