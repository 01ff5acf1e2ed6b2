/*
 * Builds the module manager around its two caches and a downloader, reads module graphs out of the
 * production cache and starts recursive downloads. Reads go from specifier to URL to definition
 * and on through the dependencies, with local code replacing stored code where permitted.
 * Downloads are handed as tasks to the task center, and their error lists are reduced to one
 * manager error. The mutex guards the endpoint, the default locale and the finder pointer, and is
 * held just long enough to copy or set them.
 */
#include "Corvessa/Module/ModuleManager.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/ModuleLoadingTask.h"
#include "Corvessa/Module/RecursiveModuleLoader.h"
#include "Platform/Foundation/UUID.h"

#include <utility>

namespace corvessa {

using platform::foundation::URL;

std::shared_ptr<ModuleManager> ModuleManager::make(
    std::shared_ptr<HostApp> hostApp, Configuration configuration,
    const std::shared_ptr<outside::observability::InstrumentedSession>& session,
    std::shared_ptr<ModuleLoadingTaskCenter> moduleLoadingTaskCenter, double multipleModuleLoadSizeLimit) {
    auto first = hostApp->cache(DuoCacheStore::CacheID::moduleCache1);
    auto second = hostApp->cache(DuoCacheStore::CacheID::moduleCache2);
    auto moduleStore = std::make_shared<DuoCacheStore>(std::move(first), std::move(second));
    // Taken before hostApp is moved away below. The downloader's callback holds the host weakly,
    // so a downloader that outlives the manager does not keep the host alive.
    std::weak_ptr<HostApp> host = hostApp;
    auto dataLoader = [host](const platform::foundation::URLRequest& request, Context context,
                             HostApp::SendCompletion completion) {
        if (auto app = host.lock()) {
            app->sendRequest(request, std::move(context), std::move(completion));
            return;
        }
        // The completion has to be called even when the host is gone, or the request would never
        // be answered; it gets two empty values and an error.
        completion(std::nullopt, std::nullopt,
                   platform::foundation::makeError(platform::foundation::GenericError("The host is gone.")));
    };
    auto downloader = ModuleDownloader::make(std::move(dataLoader), session, configuration.useModuleBundling,
                                             configuration.allowLoopbackHTTP);
    // std::make_shared cannot reach the private constructor, hence the plain new. hostApp and
    // configuration are moved only here, after the caches and the downloader have been made from
    // them.
    return std::shared_ptr<ModuleManager>(
        new ModuleManager(std::move(hostApp), std::move(configuration), std::move(moduleStore), std::move(downloader),
                          std::move(moduleLoadingTaskCenter), multipleModuleLoadSizeLimit));
}

// The finder is built from the member moduleStore_ because the parameter is empty once moved. This
// relies on moduleStore_ being declared before moduleURLFinder_ in the class, since members are
// initialised in declaration order.
ModuleManager::ModuleManager(std::shared_ptr<HostApp> hostApp, Configuration configuration,
                             std::shared_ptr<DuoCacheStore> moduleStore, std::shared_ptr<ModuleDownloader> downloader,
                             std::shared_ptr<ModuleLoadingTaskCenter> moduleLoadingTaskCenter,
                             double multipleModuleLoadSizeLimit)
    : hostApp_(std::move(hostApp)),
      configuration_(std::move(configuration)),
      moduleStore_(std::move(moduleStore)),
      moduleDownloader_(std::move(downloader)),
      moduleLoadingTaskCenter_(std::move(moduleLoadingTaskCenter)),
      moduleCodeDataSizeLimit_(multipleModuleLoadSizeLimit),
      modulePluginLine_("com.quorvane.vsdk.module-plugin-queue"),
      moduleURLFinder_(std::make_shared<ModuleURLFinder>(moduleStore_->productionCache(), std::nullopt)) {}

void ModuleManager::setMappingEndpoint(std::optional<Endpoint> endpoint) {
    std::lock_guard lock(mutex_);
    // Must be read before the endpoint is moved on the next line. Both values change under one
    // lock, and clearing the endpoint clears the default locale too.
    defaultLocale_ = endpoint ? endpoint->locale() : std::nullopt;
    mappingEndpoint_ = std::move(endpoint);
}

std::optional<Endpoint> ModuleManager::mappingEndpoint() const {
    std::lock_guard lock(mutex_);
    return mappingEndpoint_;
}

std::optional<std::string> ModuleManager::defaultLocale() const {
    std::lock_guard lock(mutex_);
    return defaultLocale_;
}

// Hands out a copy of the shared pointer, so a lookup such as the one in cachedURL runs without
// the mutex and keeps its finder alive meanwhile.
std::shared_ptr<ModuleURLFinder> ModuleManager::finder() const {
    std::lock_guard lock(mutex_);
    return moduleURLFinder_;
}

std::optional<URL> ModuleManager::cachedURL(const std::string& specifier, const std::optional<Locale>& locale) {
    return finder()->urlForSpecifier(specifier, locale);
}

// The root is inserted before its dependencies, so a returned set holds at least one module.
std::optional<std::unordered_set<ModuleDefinition>> ModuleManager::cachedModulesAndDependencies(
    const std::string& specifier) {
    auto cache = moduleStore_->specifierURLCache(CacheType::production, std::nullopt);
    auto url = cache->urlForSpecifier(specifier);
    if (!url) return std::nullopt;
    auto definition = moduleStore_->moduleDefinition(*url, CacheType::production);
    if (!definition) return std::nullopt;
    std::unordered_set<ModuleDefinition> result;
    loadCachedModuleAndDependencies(*definition, *cache, CacheType::production, result);
    return result;
}

void ModuleManager::loadCachedModuleAndDependencies(const ModuleDefinition& module,
                                                    SpecifierURLCache& specifierURLCache, CacheType cacheType,
                                                    std::unordered_set<ModuleDefinition>& result) {
    // Inserting before the descent ends cycles and repeated branches: if a needs b and b needs a,
    // both are inserted once, and the second visit to a finds it present and returns. The set
    // receives the overridden copy, while the loop below reads the dependencies of the stored
    // definition.
    if (!result.insert(overrideModuleDefinition(module)).second) return;
    for (const auto& reference : module.dependencies.value_or(std::vector<ModuleReference>{})) {
        auto url = specifierURLCache.urlForSpecifier(reference.specifier);
        if (!url) continue;
        auto dependency = moduleStore_->moduleDefinition(*url, cacheType);
        if (!dependency) continue;
        loadCachedModuleAndDependencies(*dependency, specifierURLCache, cacheType, result);
    }
}

// Replaces the code alone, in a copy. The specifier and dependencies stay those of the stored
// module, so an override that imports something new does not add it to the graph.
ModuleDefinition ModuleManager::overrideModuleDefinition(const ModuleDefinition& definition) const {
    if (!configuration_.localModuleLoader || !LocalModuleLoader::overridesPermitted()) return definition;
    auto code = configuration_.localModuleLoader->loadModule(definition.specifier);
    if (!code) return definition;
    Logger::info("\U0001F5C2 Module " + definition.specifier + " to be overriden with a local file.",
                 Logger::Subsystem::module, Logger::Category::cache);
    ModuleDefinition overridden = definition;
    overridden.code = std::move(*code);
    return overridden;
}

std::set<std::string> ModuleManager::completeModuleList(const std::vector<ModuleReference>& references) {
    std::set<std::string> list;
    for (const auto& reference : references) list.insert(reference.specifier);
    auto cached = moduleStore_->rootModules(CacheType::production, std::nullopt);
    if (!cached) return list;
    list.insert(cached->begin(), cached->end());
    // The total can be smaller than the sum because the set drops duplicates: references a, b, b
    // with cached roots b, c log 3 (passed-in) + 2 (cached) = 3 modules.
    Logger::info(std::to_string(references.size()) + " (passed-in) + " + std::to_string(cached->size()) +
                     " (cached) = " + std::to_string(list.size()) + " modules",
                 Logger::Subsystem::module, Logger::Category::unspecified);
    return list;
}

void ModuleManager::loadModulesAndDependencies(const Endpoint& mappingEndpoint, const std::set<std::string>& specifiers,
                                               CacheType cacheType, Context context, std::optional<Locale> locale,
                                               std::optional<std::string> topLevelRoot, ErrorCompletion completion) {
    // Each load gets its own loader, tied to one endpoint, cache type and locale.
    auto loader = RecursiveModuleLoader::make(mappingEndpoint, configuration_.baseURL, moduleStore_, cacheType,
                                              moduleDownloader_, std::move(locale), std::move(topLevelRoot));
    // The closure captures the completion but not this. processModuleLoadResult is static, so the
    // result can still be delivered after the manager has been released.
    ModuleLoadingTask task{platform::foundation::UUID::random(), std::move(loader), specifiers, std::move(context),
                           [completion = std::move(completion)](RecursiveModuleLoader::Errors errors) {
                               completion(processModuleLoadResult(errors));
                           }};
    moduleLoadingTaskCenter_->performTask(std::move(task));
}

// An empty list means success. Any number of failures gives the same code: three errors log the
// count 3 and return failedRecursiveModuleLoad, and the single errors are not passed on to the
// caller.
std::optional<ModuleManagerError> ModuleManager::processModuleLoadResult(const RecursiveModuleLoader::Errors& errors) {
    if (errors.empty()) return std::nullopt;
    Logger::error("Module downloads resulted in " + std::to_string(errors.size()) + " errors!",
                  Logger::Subsystem::module, Logger::Category::download);
    return ModuleManagerError(ModuleManagerError::Code::failedRecursiveModuleLoad);
}

}  // namespace corvessa
