// The bridge's module, module URL and mapping requests.
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Module/RootModuleCache.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <utility>

namespace corvessa {

using platform::foundation::makeError;
using platform::foundation::Result;

namespace {

// The template parameter cannot be deduced from the arguments, so callers name the success type
// they would have returned.
template <class T>
Result<T> failure(ModuleManagerError::Code code) {
    return Result<T>::failure(makeError(ModuleManagerError(code)));
}

}  // namespace

// Shared load step of getModuleURL and getMappings: loads the specifier without a locale, then its
// label modules if a locale was asked for. `then` receives no error, so both callers judge the
// result by reading the finder again afterwards.
void ModuleManager::loadForRequest(const std::string& specifier, const std::optional<Locale>& locale, Context context,
                                   const Endpoint& endpoint, std::optional<std::string> topLevelRoot,
                                   std::function<void()> then) {
    RootModuleCache(moduleStore_->productionCache(), std::nullopt).addModules({specifier});
    auto self = shared_from_this();
    loadModulesAndDependencies(
        endpoint, {specifier}, CacheType::production, context, std::nullopt, std::move(topLevelRoot),
        [self, specifier, locale, context, then = std::move(then)](std::optional<ModuleManagerError>) mutable {
            if (!locale) {
                then();
                return;
            }
            // Has to follow the first load, because label modules are found by walking the
            // specifier's cached graph, which that load may only just have filled.
            self->loadLabelModules(specifier, *locale, CacheType::production, std::move(context), std::move(then));
        });
}

// Answers from the cache if it can, otherwise queues a load on modulePluginLine_ and looks again.
// The flag beside the URL is true when it was found without a load by this request and false when
// this request had to load. Completion may run synchronously, on the early exits and cache hits.
void ModuleManager::getModuleURL(const std::string& specifier, const std::optional<Locale>& locale, Context context,
                                 std::function<void(Result<std::pair<std::string, bool>>)> completion) {
    using Answer = Result<std::pair<std::string, bool>>;
    if (specifier.empty()) {
        completion(failure<std::pair<std::string, bool>>(ModuleManagerError::Code::emptyModuleSpecifier));
        return;
    }
    if (auto url = cachedURL(specifier, locale)) {
        completion(Answer::success({url->absoluteString(), true}));
        return;
    }
    auto endpoint = mappingEndpoint();
    if (!endpoint) {
        completion(failure<std::pair<std::string, bool>>(ModuleManagerError::Code::invalidMappingURL));
        return;
    }
    // A waiting job holds only a weak reference, so the queue does not keep the manager alive.
    // Once the job runs, the locked `self` is captured by the load callback and keeps it alive to
    // the end.
    std::weak_ptr<ModuleManager> weakSelf = weak_from_this();
    auto queue = modulePluginLine_.queue();
    // Each path through this job calls completion and then done(). A new early return must do
    // both, or the caller gets no answer and the job never reports its end.
    modulePluginLine_.enqueue([weakSelf, queue, specifier, locale, context, endpoint = *endpoint,
                               completion = std::move(completion)](AsyncSerialLine::Done done) mutable {
        auto self = weakSelf.lock();
        if (!self) {
            completion(failure<std::pair<std::string, bool>>(ModuleManagerError::Code::failedRecursiveModuleLoad));
            done();
            return;
        }
        // Checked a second time because an earlier job may have loaded the module while this one
        // waited. If two requests for "a" both miss the first check, the second can find the URL
        // here and answer with true instead of loading again.
        if (auto url = self->cachedURL(specifier, locale)) {
            Logger::info("Cached module URL found before recursive module loading. " + specifier,
                         Logger::Subsystem::module, Logger::Category::unspecified);
            completion(Answer::success({url->absoluteString(), true}));
            done();
            return;
        }
        self->loadForRequest(specifier, locale, context, endpoint, std::nullopt,
                             [self, queue, specifier, locale, completion = std::move(completion), done]() mutable {
                                 // Moves the answer back to the line's queue, whatever thread the
                                 // load finished on.
                                 queue->async([self, specifier, locale, completion = std::move(completion), done] {
                                     auto finder = self->finder();
                                     std::optional<platform::foundation::URL> url;
                                     // The localized map is tried first so that a locale's own URL
                                     // wins over the default one. Both lookups reread the store on
                                     // a miss, which lets them see entries the load has just
                                     // written. If neither has the URL, that is reported as the
                                     // load failure.
                                     if (locale) url = finder->findURLInLocalizedMap(specifier);
                                     if (!url) url = finder->findURLInDefaultMap(specifier);
                                     completion(url ? Answer::success({url->absoluteString(), false})
                                                    : failure<std::pair<std::string, bool>>(
                                                          ModuleManagerError::Code::failedRecursiveModuleLoad));
                                     done();
                                 });
                             });
    });
}

// Looks only in the production cache and starts no download: a module that is not stored gives
// failedModuleDownload at once. The flag in a successful answer is therefore always true.
// Completion runs before the function returns.
void ModuleManager::getModule(const std::string& urlString,
                              const std::function<void(Result<std::pair<ModuleDefinition, bool>>)>& completion) {
    // The text is resolved against the configured base URL, so the lookup below uses the resulting
    // URL and not the raw string.
    auto url = makeURL(urlString, configuration_.baseURL);
    if (!url) {
        completion(failure<std::pair<ModuleDefinition, bool>>(ModuleManagerError::Code::invalidModuleURL));
        return;
    }
    auto definition = moduleStore_->moduleDefinition(*url, CacheType::production);
    if (!definition) {
        completion(failure<std::pair<ModuleDefinition, bool>>(ModuleManagerError::Code::failedModuleDownload));
        return;
    }
    completion(Result<std::pair<ModuleDefinition, bool>>::success({overrideModuleDefinition(*definition), true}));
}

// Follows the same path as getModuleURL, but answers with the whole merged map for the locale. The
// specifier does not filter the answer; it decides whether the cached map is enough and what to
// load if it is not.
void ModuleManager::getMappings(const std::string& specifier, const std::vector<std::string>& knownModules,
                                const std::optional<Locale>& locale, Context context,
                                std::function<void(Result<ModuleMapping>)> completion) {
    auto endpoint = mappingEndpoint();
    if (!endpoint) {
        completion(failure<ModuleMapping>(ModuleManagerError::Code::invalidMappingURL));
        return;
    }
    auto maps = finder()->mappings(locale);
    if (!maps.empty() && maps.contains(specifier)) {
        completion(Result<ModuleMapping>::success(convertMappings(std::move(maps), knownModules)));
        return;
    }
    std::weak_ptr<ModuleManager> weakSelf = weak_from_this();
    auto queue = modulePluginLine_.queue();
    modulePluginLine_.enqueue([weakSelf, queue, specifier, knownModules, locale, context, endpoint = *endpoint,
                               completion = std::move(completion)](AsyncSerialLine::Done done) mutable {
        auto self = weakSelf.lock();
        if (!self) {
            completion(failure<ModuleMapping>(ModuleManagerError::Code::failedRecursiveModuleLoad));
            done();
            return;
        }
        // Read afresh, since a job ahead in the line may have added the specifier after the first
        // check.
        auto maps = self->finder()->mappings(locale);
        if (!maps.empty() && maps.contains(specifier)) {
            completion(Result<ModuleMapping>::success(convertMappings(std::move(maps), knownModules)));
            done();
            return;
        }
        // Also passes the specifier as the top-level root, where getModuleURL passes none.
        self->loadForRequest(
            specifier, locale, context, endpoint, specifier,
            [self, queue, knownModules, locale, completion = std::move(completion), done]() mutable {
                queue->async([self, knownModules, locale, completion = std::move(completion), done] {
                    auto maps = self->finder()->mappings(locale);
                    // Emptiness is tested before the known modules are taken out. A caller that
                    // already knows every entry gets a success with an empty import map, not a
                    // failure.
                    completion(maps.empty()
                                   ? failure<ModuleMapping>(ModuleManagerError::Code::failedRecursiveModuleLoad)
                                   : Result<ModuleMapping>::success(convertMappings(std::move(maps), knownModules)));
                    done();
                });
            });
    });
}

// Takes the map by value so that it can drop the known modules without touching the caller's copy,
// then turns specifier-to-URL entries into the URL-to-specifiers form of ModuleMapping. With {"a":
// "u1", "b": "u2"} and "a" known, the import map is {"u2": ["b"]}; the index stays absent.
ModuleMapping ModuleManager::convertMappings(std::map<std::string, std::string> maps,
                                             const std::vector<std::string>& knownModules) {
    // Erasing a name that is not in the map does nothing, so knownModules may hold unrelated or
    // repeated specifiers.
    for (const auto& known : knownModules) maps.erase(known);
    ModuleMapping mapping;
    for (const auto& [specifier, url] : maps)
        mapping.importMap.insert_or_assign(url, std::vector<std::string>{specifier});
    return mapping;
}

}  // namespace corvessa
