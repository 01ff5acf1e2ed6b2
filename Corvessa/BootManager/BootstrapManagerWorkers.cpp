// Worker environments, bridge plugin lists and the prefetch service's static-resource hooks
// (BootstrapManager).
#include "Corvessa/BootManager/BootstrapManager.h"

#include "Corvessa/Binary/CacheAwareNetworkAdapter.h"
#include "Corvessa/BootManager/CaughtError.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Console/JSLoggerPlugin.h"
#include "Corvessa/Instrumentation/InstrumentedNetworkAdapter.h"
#include "Corvessa/Worker/WorkerEnvironmentState.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStorePlugin.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapterPlugin.h"
#include "Outside/Observability/Bridge/ObservabilityPlugin.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <utility>

namespace corvessa {

namespace {

using PluginList = std::vector<std::shared_ptr<outside::cumulex::Plugin>>;

void endWorkerTask(const std::shared_ptr<ConsoleTask>& task) {
    task->end();
    ConsoleCapture::task(task, Logger::Subsystem::bootstrap);
}

}  // namespace

// Builds a new list on each call: the host's plugins in their own order, then the observability,
// logger and binary store plugins, and `extra` last. A host plugin that is neither custom nor
// network adds nothing. It does not take mutex_, so plugins() can call it with the lock held.
PluginList BootstrapManager::cumulexPlugins(const PluginList& extra) {
    PluginList plugins;
    for (const auto& workerPlugin : hostApp_->workerPlugins()) {
        if (const auto* custom = workerPlugin.asCustom()) {
            plugins.push_back(custom->plugin);
        } else if (const auto* network = workerPlugin.asNetwork()) {
            // The adapters are nested: the cache-aware one is outermost, and what it passes on
            // goes through the instrumented one to the host's own adapter.
            auto instrumented = std::make_shared<InstrumentedNetworkAdapter>(instrumentedSession_, network->networkAdapter);
            auto adapter = std::make_shared<CacheAwareNetworkAdapter>(binaryDataManager_, instrumented,
                                                                      configuration_.vwrConfiguration.baseURL());
            plugins.push_back(dastrel::NetworkAdapterPlugin::make(adapter, binaryDataManager_));
        }
    }
    // The idle callback captures the host and not the manager, so it does not depend on how long
    // the manager lives.
    plugins.push_back(std::make_shared<outside::observability::ObservabilityPlugin>(
        instrumentedSession_->collector(), instrumentedSession_,
        [host = hostApp_](double timestamp) { host->onIdle(timestamp); }));
    plugins.push_back(std::make_shared<JSLoggerPlugin>());
    plugins.push_back(std::make_shared<dastrel::BinaryStorePlugin>(binaryDataManager_));
    plugins.insert(plugins.end(), extra.begin(), extra.end());
    return plugins;
}

// The list is built once under the lock; later calls return a copy that shares the same plugin
// instances.
PluginList BootstrapManager::plugins() {
    std::lock_guard lock(mutex_);
    if (!plugins_) plugins_ = cumulexPlugins({webViewModulePlugin_});
    return *plugins_;
}

// Looks the name up under the lock, builds the environment without it, then locks again to store
// it. Two threads asking for the same new name may both build one, but they get the same one back.
std::shared_ptr<WorkerEnvironment> BootstrapManager::workerEnvironment(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (auto found = workerEnvironments_.find(name); found != workerEnvironments_.end()) return found->second;
    }
    // Each worker gets a module plugin of its own, while the web view's list uses
    // webViewModulePlugin_.
    auto modulePlugin = std::make_shared<ModuleManagementPlugin>(moduleManager_, instrumentedSession_);
    // The callbacks capture the binary data and module managers, not the boot manager. The boot
    // manager owns the environments, so a strong reference back to it would keep both alive.
    auto environment = WorkerEnvironment::make(
        configuration_.vwrConfiguration.baseURL(), cumulexPlugins({modulePlugin}),
        [binaries = binaryDataManager_](const platform::foundation::URL& url, BinaryDataManager::Completion completion) {
            binaries->staticResourceAt(url, std::move(completion));
        },
        [modules = moduleManager_](const std::set<std::string>& specifiers, const Locale& locale, CacheType cacheType,
                                   ModuleManager::Context context, ModuleManager::ErrorCompletion completion) {
            modules->downloadLabelModules(specifiers, locale, cacheType, std::move(context), std::move(completion));
        },
        WorkerEnvironmentState::startingState(), instrumentedSession_, binaryDataManager_,
        configuration_.shouldDisableImagePrefetch());
    // shared_from_this() needs the manager to be owned by a shared_ptr already, so this method
    // cannot be used from its constructor.
    environment->setStaticResourceDelegate(std::static_pointer_cast<StaticResourceOperationDelegate>(shared_from_this()));
    std::lock_guard lock(mutex_);
    // emplace leaves an existing entry in place, so the thread that comes second drops its own
    // environment and returns the stored one.
    return workerEnvironments_.emplace(name, environment).first->second;
}

// Makes the set of environments match the manifest. With b and c present and a manifest naming a
// and b, it makes a, keeps b and drops c. The lock is taken only after the loop, because
// workerEnvironment locks mutex_ itself.
void BootstrapManager::createWorkerEnvironmentIfNeeded(const Manifest& manifest) {
    for (const auto& [name, reference] : manifest.workers) workerEnvironment(name);
    std::lock_guard lock(mutex_);
    std::erase_if(workerEnvironments_, [&manifest](const auto& entry) { return !manifest.workers.contains(entry.first); });
}

// Promotes, checks the manifest and brings the set of environments up to date on the calling
// thread, then bootstraps them one after another on the global queue. A missing manifest is
// therefore reported before the method returns, other results later.
void BootstrapManager::bootstrapWorkerEnvironments(Context, ErrorCompletion completion) {
    auto task = ConsoleTask::make(ConsoleTask::Name::bootstrapWorkerEnvironments);
    promoteCachesIfReady();
    auto manifest = resourceStore_->manifest(CacheType::production);
    if (!manifest) {
        Logger::warning("Aborted! Call downloadApp first to populate the cache.", Logger::Subsystem::bootstrap,
                        Logger::Category::unspecified);
        task->setNote("aborted, caches are empty");
        endWorkerTask(task);
        return completion(platform::foundation::makeError(BootstrapError::manifestMissing()));
    }
    moduleManager_->setMappingEndpoint(
        manifest->mappingEndpoint(configuration_.vwrConfiguration.baseURL(), configuration_.useModuleBundling));
    createWorkerEnvironmentIfNeeded(*manifest);
    std::weak_ptr<BootstrapManager> weakSelf = weak_from_this();
    platform::dispatch::DispatchQueue::global()->async([weakSelf, manifest = *manifest, task, completion] {
        auto self = weakSelf.lock();
        if (!self) return;
        // The map is copied under the lock and used without it, so other calls are not blocked
        // during the bootstrapping, and an environment erased meanwhile stays alive until the loop
        // is done.
        std::map<std::string, std::shared_ptr<WorkerEnvironment>> environments;
        {
            std::lock_guard lock(self->mutex_);
            environments = self->workerEnvironments_;
        }
        // These lookups go to environments that the manager owns, so they hold it weakly; a kept
        // callback then forms no cycle and finds nothing once the manager is gone.
        auto resources = [weakSelf](const ResourceMetadata& resource) -> std::optional<std::string> {
            auto self = weakSelf.lock();
            return self ? self->cachedResource(resource) : std::nullopt;
        };
        auto modules = [weakSelf](const ModuleReference& reference) -> std::vector<ModuleDefinition> {
            auto self = weakSelf.lock();
            return self ? self->cachedModule(reference) : std::vector<ModuleDefinition>{};
        };
        // Goes through the workers in order of name and stops at the first error. Those before it
        // stay bootstrapped, those after it are not attempted, and the completion gets that one
        // error.
        for (const auto& [name, environment] : environments) {
            try {
                environment->bootstrap(name, manifest, resources, modules);
            } catch (const platform::foundation::Error& error) {
                task->setError(error.description());
                endWorkerTask(task);
                return completion(caughtError(error));
            }
        }
        endWorkerTask(task);
        completion(nullptr);
    });
}

bool BootstrapManager::shouldPrefetchStaticResources() { return configuration_.shouldPrefetchStaticResources(); }

std::vector<std::string> BootstrapManager::foundStaticResourceUrls() {
    auto urls = moduleManager_->moduleStore()->storedStaticResourceUrls(CacheType::production);
    return {urls.begin(), urls.end()};
}

// Empties the set that foundStaticResourceUrls reads, so a caller that needs those URLs has to
// fetch them before this call.
void BootstrapManager::prefetchWillBegin() {
    moduleManager_->moduleStore()->clearStoredStaticResourceUrls(CacheType::production);
}

}  // namespace corvessa
