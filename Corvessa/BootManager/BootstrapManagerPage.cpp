// Promotion of the staging copy, the web-view page and the locale switch (BootstrapManager).
#include "Corvessa/BootManager/BootstrapManager.h"

#include "Corvessa/BootManager/CaughtError.h"
#include "Corvessa/Bootstrap/HostEnvironment.h"
#include "Corvessa/BootManager/PromotionRecord.h"
#include "Corvessa/BootManager/StagedCopy.h"
#include "Corvessa/Bootstrappers/HTMLBootstrapper.h"
#include "Corvessa/Common/DurableWrites.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/Common/VSDKFormatters.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Web/WebView.h"

#include <utility>

namespace corvessa {

namespace {

using platform::foundation::Result;

// The page's key when the proxy is wanted but the local server did not start.
constexpr const char* kProxyOffSuffix = "_proxyOff";

// Takes the task by reference and records it as it stands, so notes and errors must be set on it
// before this call.
void endPageTask(const std::shared_ptr<ConsoleTask>& task) {
    task->end();
    ConsoleCapture::task(task, Logger::Subsystem::bootstrap);
}

// Only logs and closes the task; the caller still has to pass the failure to its own completion.
void abortForMissingManifest(const std::shared_ptr<ConsoleTask>& task) {
    Logger::warning("Aborted! Call downloadApp first to populate the cache.", Logger::Subsystem::bootstrap,
                    Logger::Category::unspecified);
    task->setNote("aborted, caches are empty");
    endPageTask(task);
}

}  // namespace

// Called first by webViewHTML and bootstrapWorkerEnvironments, so that both read the production
// copy only after a waiting download has taken its place. The checks and the promotion run under
// one hold of stagingMutex_, so two callers cannot promote the same staging copy twice.
void BootstrapManager::promoteCachesIfReady() {
    std::lock_guard lock(stagingMutex_);
    // While a download is marked as running the staging copy is left alone; a later call promotes
    // it.
    if (downloadRunning_) return;
    // Both stores have to be ready because they are promoted as a pair; with only one of them
    // ready, production would mix resources and modules of different downloads.
    if (!resourceStore_->isStagingCacheUpdateReady()) return;
    if (!moduleManager_->moduleStore()->isStagingCacheUpdateReady()) return;
    if (!isStagedCopyComplete(*resourceStore_, *moduleManager_->moduleStore(),
                              configuration_.vwrConfiguration.baseURL())) {
        Logger::error("Staged app data are incomplete and were discarded.", Logger::Subsystem::bootstrap,
                      Logger::Category::cache);
        clearStaging();
        return;
    }
    // On false no role has changed: production is still the old copy, and staging keeps its data
    // for another attempt.
    if (!promoteStagedCopy()) {
        Logger::error("Promotion could not be recorded durably!", Logger::Subsystem::bootstrap, Logger::Category::cache);
        return;
    }
    Logger::info("Staging caches promoted!", Logger::Subsystem::bootstrap, Logger::Category::cache);
}

// Returns false only when the record could not be written, which is before either store is
// touched. Once the roles have been switched it returns true, even if those changes could not be
// made durable; in that case the record is what remains to finish the job.
bool BootstrapManager::promoteStagedCopy() {
    // The ids are read before the switch, because the stores that are staging now are the ones to
    // become production. If the resource store's staging side is resourceCache2, the record names
    // resourceCache2 as the production store.
    PromotionRecord record{resourceStore_->stagingCache()->storeID(),
                           moduleManager_->moduleStore()->stagingCache()->storeID()};
    if (!writeDurablyTogether({promotionStore_}, [&] { record.write(*promotionStore_); })) return false;
    // The record covers every change until its removal (the next manager finishes a recorded promotion),
    // so the changes are put on disk together before it is removed, and it stays when they could not be.
    auto moduleStore = moduleManager_->moduleStore();
    const std::vector<std::shared_ptr<KeyValueStore>> stores{resourceStore_->productionCache(),
                                                             resourceStore_->stagingCache(),
                                                             moduleStore->productionCache(),
                                                             moduleStore->stagingCache()};
    const bool durable = writeDurablyTogether(stores, [this] {
        resourceStore_->switchRoles();
        moduleManager_->promoteCache();
        // After the switch, staging means the former production store, so this empties the old
        // resources. Run before switchRoles, it would delete the copy being promoted.
        resourceStore_->clear(CacheType::staging);
    });
    if (durable) PromotionRecord::remove(*promotionStore_);
    return true;
}

// The key is the absolute URL made from the resource's source and the base URL, so a lookup works
// only for entries stored under that same form. Gives nothing both when no URL can be made and
// when production has no entry.
std::optional<std::string> BootstrapManager::cachedResource(const ResourceMetadata& resource) const {
    auto url = makeURL(resource.source, configuration_.vwrConfiguration.baseURL());
    if (!url) return std::nullopt;
    return resourceStore_->value(url->absoluteString(), CacheType::production);
}

// A lookup without a result becomes an empty list, so the bootstrapper receives no definitions
// instead of an error.
std::vector<ModuleDefinition> BootstrapManager::cachedModule(const ModuleReference& reference) const {
    auto definitions = moduleManager_->cachedModulesAndDependencies(reference.specifier);
    if (!definitions) return {};
    return {definitions->begin(), definitions->end()};
}

// The setting is part of the key because generatedPage builds the page with a different
// OfflineImageMode for each value; a shared key would serve a page built for the other mode.
std::string BootstrapManager::htmlCacheKey() const {
    return std::string("GeneratedHTML_") +
           (configuration_.disableOfflineImagesInWebView ? "imagesDisabled" : "imagesEnabled");
}

// A running server is kept, since start() would replace it and move it to a new port, while pages
// already delivered carry the old one. A failed start is logged and reported as false, so the page
// is still made, just without the proxy.
bool BootstrapManager::ensureLocalServer() {
    if (localServer_->isRunning()) return true;
    try {
        localServer_->start();
        return true;
    } catch (const platform::foundation::Error& error) {
        Logger::error("local server failed to start with message: " + error.description(), Logger::Subsystem::binary,
                      Logger::Category::unspecified);
        return false;
    }
}

// The port is filled in at each delivery and not in the cached text, because it can change
// whenever the server starts again. A page cached while the port was 50123 is thus delivered with
// 50200 if that is the port now.
std::string BootstrapManager::deliverablePage(const std::string& page) const {
    if (!localServer_->isRunning()) return page;
    return HTMLBootstrapper::replaceProxyPlaceholder(page, localServer_->port());
}

// Delivers a missing manifest or a cached page on the calling thread before returning, but a newly
// generated page later from the global queue. Callers must cope with both.
void BootstrapManager::webViewHTML(PageCompletion completion) {
    auto task = ConsoleTask::make(ConsoleTask::Name::generateHTML);
    promoteCachesIfReady();
    auto manifest = resourceStore_->manifest(CacheType::production);
    if (!manifest) {
        abortForMissingManifest(task);
        return completion(Result<std::string>::failure(platform::foundation::makeError(BootstrapError::manifestMissing())));
    }
    // Set on every call, also when a cached page follows, because the promotion above may have
    // brought in another manifest.
    moduleManager_->setMappingEndpoint(
        manifest->mappingEndpoint(configuration_.vwrConfiguration.baseURL(), configuration_.useModuleBundling));
    // The server is started only when the configuration asks for the proxy, as the right side is
    // not evaluated otherwise.
    const bool useProxy = configuration_.shouldUseStaticResourceProxy() && ensureLocalServer();
    // True only when the proxy was wanted and the server failed. With images enabled the key is
    // then "GeneratedHTML_imagesEnabled_proxyOff", so the page built without the proxy is not
    // picked up once the server runs again. A configuration without the proxy uses the plain key.
    const bool proxyOff = configuration_.shouldUseStaticResourceProxy() && !useProxy;
    const auto cacheKey = htmlCacheKey() + (proxyOff ? kProxyOffSuffix : "");
    if (auto page = resourceStore_->value(cacheKey, CacheType::production)) {
        task->setNote("size: " + sizeInfo(*page) + " (cached)");
        endPageTask(task);
        return completion(Result<std::string>::success(deliverablePage(*page)));
    }
    generatePage(*manifest, useProxy, cacheKey, task, std::move(completion));
}

void BootstrapManager::generatePage(const Manifest& manifest, bool useProxy, const std::string& cacheKey,
                                    std::shared_ptr<ConsoleTask> task, PageCompletion completion) {
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    // Manifest, key, task and completion are captured by value, since the caller's references may
    // be gone when the block runs. The manager is held weakly, so a queued block does not prolong
    // its life; if it has gone, the block ends without a page.
    platform::dispatch::DispatchQueue::global()->async([weakSelf, manifest, useProxy, cacheKey, task, completion] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto page = self->generatedPage(manifest, useProxy, cacheKey, task);
        // The caller may release the manager once it has the page: it must not be kept alive here.
        self.reset();
        completion(std::move(page));
    });
}

// Runs on the global queue while generatePage holds a strong reference, which keeps the raw `this`
// in the callbacks below valid.
Result<std::string> BootstrapManager::generatedPage(const Manifest& manifest, bool useProxy, const std::string& cacheKey,
                                                    const std::shared_ptr<ConsoleTask>& task) {
    HTMLBootstrapper bootstrapper(
        manifest.applicationVersion, manifest.nonce,
        [this](const ResourceMetadata& resource) { return cachedResource(resource); },
        [this](const ModuleReference& reference) { return cachedModule(reference); },
        configuration_.disableOfflineImagesInWebView ? HTMLBootstrapper::OfflineImageMode::none
                                                     : HTMLBootstrapper::OfflineImageMode::domWatcher,
        configuration_.disableStaticResourceCache, useProxy);
    try {
        // Fills the bootstrapper, whose result is read afterwards with generatedHTML(). On an
        // error nothing is cached, so the next request generates the page anew.
        HostEnvironment::webView().bootstrap(bootstrapper, manifest, configuration_.vwrConfiguration.baseURL());
    } catch (const platform::foundation::Error& error) {
        task->setError(error.description());
        endPageTask(task);
        return Result<std::string>::failure(caughtError(error));
    }
    auto page = bootstrapper.generatedHTML();
    // The text is cached before deliverablePage puts in the port, so the stored copy keeps its
    // placeholder. It lies in the production store and therefore goes out of use with that store
    // at the next promotion.
    resourceStore_->cache(page, cacheKey, CacheType::production);
    task->setNote("size: " + sizeInfo(page));
    endPageTask(task);
    return Result<std::string>::success(deliverablePage(page));
}

// Gets the page through webViewHTML, hands the locale to the web view's module plugin and then
// reloads the view. A failure is reported on whichever thread delivered the result, a success on
// the main queue.
void BootstrapManager::setAlternateLocale(std::optional<Locale> locale, std::shared_ptr<platform::web::WebView> webView,
                                          ErrorCompletion completion) {
    auto defaultLocale = moduleManager_->defaultLocale();
    // The default locale counts as no alternate: if the default is "de" and the locale's fragment
    // is "de", the plugin receives an empty optional.
    if (locale && defaultLocale && *defaultLocale == locale->urlFragment()) locale.reset();
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    auto baseURL = configuration_.vwrConfiguration.baseURL();
    webViewHTML([weakSelf, locale, webView, baseURL, completion](Result<std::string> result) {
        if (result.isFailure()) {
            Logger::error("Failed to set alternate locale!", Logger::Subsystem::bootstrap, Logger::Category::unspecified);
            return completion(result.error());
        }
        // The plugin gets the locale before the load is queued, so the reloaded page does not
        // start with the previous one.
        if (auto self = weakSelf.lock()) self->webViewModulePlugin_->setLocale(locale);
        // The result can arrive on the global queue, while the web view has to be used on the main
        // one.
        platform::dispatch::DispatchQueue::main()->async([locale, webView, baseURL, completion, page = result.value()] {
            webView->loadHTML(page, baseURL);
            Logger::info("Locale set to " + (locale ? locale->urlFragment() : std::string("nil")) +
                             " and web view reloaded.",
                         Logger::Subsystem::bootstrap, Logger::Category::unspecified);
            completion(nullptr);
        });
    });
}

}  // namespace corvessa
