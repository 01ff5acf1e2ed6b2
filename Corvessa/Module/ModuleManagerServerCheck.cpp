// The server change check, the store diff, promotion and clearing.
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Module/ProcessedModuleMapping.h"
#include "Corvessa/Module/RootModuleCache.h"

#include <utility>

namespace corvessa {

using platform::foundation::makeError;
using platform::foundation::Result;

namespace {

void logCheck(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::unspecified);
}

// Joins specifier and URL into one text, so that a set comparison notices a changed URL as well as
// an added or removed specifier.
std::set<std::string> entryTexts(const KeyValueStore::SpecifierURLMap& map) {
    std::set<std::string> texts;
    for (const auto& [specifier, url] : map) texts.insert(specifier + ":" + url.absoluteString());
    return texts;
}

// Elements of `a` or `b` but not both, each with whether `a` holds it.
std::vector<std::pair<std::string, bool>> symmetricDifference(const std::set<std::string>& a,
                                                              const std::set<std::string>& b) {
    // With a = {x, y} and b = {y, z} the result is (x, true), (z, false): first what only `a` has,
    // then what only `b` has, each part in sorted order.
    std::vector<std::pair<std::string, bool>> result;
    for (const auto& text : a) {
        if (!b.contains(text)) result.emplace_back(text, true);
    }
    for (const auto& text : b) {
        if (!a.contains(text)) result.emplace_back(text, false);
    }
    return result;
}

Result<bool> failure(ModuleManagerError::Code code) {
    return Result<bool>::failure(makeError(ModuleManagerError(code)));
}

}  // namespace

// Fetches a fresh mapping and compares it with the cached production map; it downloads no modules
// itself. Success carries true for a change and false for none, while a missing endpoint, a failed
// fetch or a vanished manager is a failure.
void ModuleManager::haveAppModulesChangedOnServer(std::optional<Endpoint> mappingEndpoint,
                                                  const std::vector<ModuleReference>& moduleReferences, Context context,
                                                  std::function<void(Result<bool>)> completion) {
    setMappingEndpoint(mappingEndpoint);
    if (!mappingEndpoint) {
        completion(failure(ModuleManagerError::Code::invalidMappingURL));
        return;
    }
    auto list = completeModuleList(moduleReferences);
    // Nothing to check is reported as "no change", not as an error.
    if (list.empty()) {
        logCheck("No module specifiers provided, server check aborted.");
        completion(Result<bool>::success(false));
        return;
    }
    auto cookies = moduleStore_->productionCache()->cookies();
    // Taken before the fetch and moved into the callback, so the comparison uses the map as it
    // stood when the check began, even if production changes meanwhile.
    auto cachedMap = moduleStore_->specifierURLMap(CacheType::production, std::nullopt);
    std::weak_ptr<ModuleManager> weakSelf = weak_from_this();
    moduleDownloader_->fetchMapping(
        *mappingEndpoint, list, cookies, std::move(context),
        [weakSelf, cachedMap = std::move(cachedMap),
         completion = std::move(completion)](Result<ModuleDownloader::MappingFetch> result) {
            // The fetch does not keep the manager alive. If it is gone by now, the caller still
            // gets an answer, in the form of a download failure.
            auto self = weakSelf.lock();
            if (!self) {
                completion(failure(ModuleManagerError::Code::failedMappingDownload));
                return;
            }
            if (result.isFailure()) {
                Logger::error("Mapping download failed, server check aborted!", Logger::Subsystem::module,
                              Logger::Category::download);
                completion(failure(ModuleManagerError::Code::failedMappingDownload));
                return;
            }
            const auto& fetch = result.value();
            // Specifiers the server reports as not found are dropped from the production records
            // before the comparison, so this cleanup happens even when the check then answers
            // false.
            if (!fetch.notFoundSpecifiers.empty()) {
                RootModuleCache(self->moduleStore_->productionCache(), std::nullopt)
                    .removeModules(fetch.notFoundSpecifiers);
                self->moduleStore_->removeDependencyList(fetch.notFoundSpecifiers, CacheType::production);
            }
            // The mapping may hold relative URLs, so it is processed with the base URL before it
            // is compared with the cached entries.
            ProcessedModuleMapping fresh(fetch.mapping, self->configuration_.baseURL,
                                         self->configuration_.useModuleBundling);
            if (!self->didSpecifierURLMapChange(fresh.specifierURLMap(), cachedMap)) {
                logCheck("No change in module mapping.");
                completion(Result<bool>::success(false));
                return;
            }
            logCheck("Modules changed on server.");
            // Reached only when a change was found; an unchanged or failed check returns earlier
            // and leaves staging as it was. The copies come before completion, so a caller that
            // reacts to true finds them already made.
            self->moduleStore_->copyRootModules(CacheType::staging);
            self->moduleStore_->copyAdditionalLocales(CacheType::staging);
            self->moduleStore_->copyRootDependencyMap(CacheType::staging);
            completion(Result<bool>::success(true));
        });
}

// Without a cached map, any non-empty new map is a change and no entries are logged. Otherwise a
// moved module appears as two entries: "foo" going from u1 to u2 logs "- foo:u1" and "+ foo:u2".
bool ModuleManager::didSpecifierURLMapChange(const KeyValueStore::SpecifierURLMap& newMap,
                                             const std::optional<KeyValueStore::SpecifierURLMap>& cachedMap) const {
    if (!cachedMap) return !newMap.empty();
    auto difference = symmetricDifference(entryTexts(*cachedMap), entryTexts(newMap));
    if (difference.empty()) return false;
    logCheck("Specifier-URL map changed!");
    for (const auto& [text, wasCached] : difference) logCheck((wasCached ? "- " : "+ ") + text);
    return true;
}

// Compares keys only, so an entry present in both caches with different content is not listed. "-
// " marks a key found only in production and "+ " one found only in staging. A store that gives no
// key list counts as empty.
void ModuleManager::logModuleCacheContentDiff() {
    auto keysOf = [](const std::shared_ptr<KeyValueStore>& store) {
        auto keys = store->keys().value_or(std::vector<std::string>{});
        return std::set<std::string>(keys.begin(), keys.end());
    };
    auto production = keysOf(moduleStore_->productionCache());
    auto staging = keysOf(moduleStore_->stagingCache());
    logCheck("Module cache content change set:");
    for (const auto& [key, inProduction] : symmetricDifference(production, staging)) {
        logCheck((inProduction ? "- " : "+ ") + key);
    }
}

// A finder answers from maps it has already read, so the old one could go on returning URLs from
// before the promotion. The new one must be built after the promotion, because its constructor
// reads the production store.
void ModuleManager::promoteCache() {
    moduleStore_->promoteStagingCache();
    auto finder = std::make_shared<ModuleURLFinder>(moduleStore_->productionCache(), std::nullopt);
    // Locked only for the swap; the store reads in the finder's constructor are done by then and
    // do not hold up other users of mutex_.
    std::lock_guard lock(mutex_);
    moduleURLFinder_ = std::move(finder);
}

// Empties both caches, then replaces the finder for the same reason as promoteCache: its maps in
// memory would outlive the cleared store. Clearing has to come first, or the new finder would read
// the old entries again.
void ModuleManager::clearCache() {
    moduleStore_->clear(CacheType::production);
    moduleStore_->clear(CacheType::staging);
    auto finder = std::make_shared<ModuleURLFinder>(moduleStore_->productionCache(), std::nullopt);
    std::lock_guard lock(mutex_);
    moduleURLFinder_ = std::move(finder);
}

}  // namespace corvessa
