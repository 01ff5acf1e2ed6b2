// A pair of key-value stores of which one plays the production role (what the page and the workers are
// built from) and the other the staging role (where an update is downloaded until it is complete), with
// promotion of staging to production and typed access to everything the runtime keeps in a pair.
//
// A store's role lives in its "isProduction" entry, so it survives relaunches. Two pairs exist: the
// resource pair ("Bootstrap_Cache1", "Bootstrap_Cache2") and the module pair ("Module_Cache1",
// "Module_Cache2"). Operations taking a CacheType work on that role's store alone; the copy operations
// read the other role's store.
//
// Thread safety: every operation may be called from any thread; the role assignment is guarded by a lock,
// while the operations themselves go straight to the stores, so read-modify-write operations are not
// atomic across threads and promotion must not overlap another operation of the same pair.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Common/CacheType.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Corvessa/Module/SpecifierURLCache.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Net/Cookie.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT DuoCacheStore {
public:
    class Error : public platform::foundation::Error {
    public:
        enum class Code { twoProductionCaches };
        explicit Error(Code code) : code_(code) {}
        Code code() const { return code_; }
        // "Both caches flagged as production. This is an invalid state!"
        std::string description() const override;

    private:
        Code code_;
    };

    // The store ids of the two pairs.
    struct CacheID {
        static constexpr const char* resourceCache1 = "Bootstrap_Cache1";
        static constexpr const char* resourceCache2 = "Bootstrap_Cache2";
        static constexpr const char* moduleCache1 = "Module_Cache1";
        static constexpr const char* moduleCache2 = "Module_Cache2";
    };

    // Gives the store for an id; may throw.
    using CacheProvider = std::function<std::shared_ptr<KeyValueStore>(const std::string& storeID)>;

    // The second store becomes production when only it is flagged so, otherwise the first; the flags are
    // then written ("true" for production, "false" for staging) where a store does not hold its flag
    // already. A store that reads as empty and still does not hold its flag then (its files damaged: it
    // would drop every later write) is logged and started afresh with removeAll(). Throws
    // Error(twoProductionCaches) when both are flagged production, and then changes neither store.
    // REQUIRES: both stores are set.
    DuoCacheStore(std::shared_ptr<KeyValueStore> firstCache, std::shared_ptr<KeyValueStore> secondCache);
    DuoCacheStore(const DuoCacheStore&) = delete;
    DuoCacheStore& operator=(const DuoCacheStore&) = delete;

    // The pair over "Bootstrap_Cache1" and "Bootstrap_Cache2" (asked for in that order). The provider's
    // errors and the role error propagate.
    static std::shared_ptr<DuoCacheStore> makeResourceCacheStore(const CacheProvider& cacheProvider);
    // The pair over "Module_Cache1" and "Module_Cache2".
    static std::shared_ptr<DuoCacheStore> makeModuleCacheStore(const CacheProvider& cacheProvider);

    std::shared_ptr<KeyValueStore> productionCache() const;
    std::shared_ptr<KeyValueStore> stagingCache() const;
    std::shared_ptr<KeyValueStore> cache(CacheType cacheType) const;

    std::optional<std::string> value(const std::string& key, CacheType cacheType) const;
    void cache(const std::string& value, const std::string& key, CacheType cacheType);
    // Removes every entry of the role's store, then writes its role flag again.
    void clear(CacheType cacheType);
    // Clears production, then staging.
    void clearAll();
    // Makes the former staging store, with all its content, production: switchRoles(), then clear(staging).
    void promoteStagingCache();
    // Flags the production store staging, then the staging store production, and swaps the two; no
    // content changes. The flags are never both "true", so the pair can be made again after a cut.
    void switchRoles();

    // Whether the staging store holds a complete download ("isUpdateReady" is "true").
    bool isStagingCacheUpdateReady() const;
    void setIsStagingCacheUpdateReady(bool ready);

    // "manifest"; nothing when absent or undecodable.
    std::optional<Manifest> manifest(CacheType cacheType) const;
    // Writes the manifest as JSON; logs "Failed to cache manifest!" when it cannot be encoded.
    void cacheManifest(const Manifest& manifest, CacheType cacheType);

    std::vector<platform::net::Cookie> cookies(CacheType cacheType) const;
    void saveCookies(const std::vector<platform::net::Cookie>& cookies, CacheType cacheType);

    // "FoundStaticResourceUrls"; empty when absent or undecodable.
    std::set<std::string> storedStaticResourceUrls(CacheType cacheType) const;
    // Writes the stored set united with `urls` (always, even when nothing was added).
    void storeStaticResourceUrls(const std::set<std::string>& urls, CacheType cacheType);
    void clearStoredStaticResourceUrls(CacheType cacheType);

    std::optional<std::set<std::string>> rootModules(CacheType cacheType, const std::optional<Locale>& locale) const;
    std::optional<KeyValueStore::SpecifierURLMap> specifierURLMap(CacheType cacheType,
                                                                  const std::optional<Locale>& locale) const;
    // A new, independent in-memory view of the role's specifier-to-URL map for `locale`.
    std::shared_ptr<SpecifierURLCache> specifierURLCache(CacheType cacheType,
                                                         const std::optional<Locale>& locale) const;

    // The definition as JSON under the URL's absolute text; logs "Failed to cache module definition!"
    // when it cannot be encoded.
    void cacheModuleDefinition(const ModuleDefinition& definition, const platform::foundation::URL& url,
                               CacheType cacheType);
    std::optional<ModuleDefinition> moduleDefinition(const platform::foundation::URL& url, CacheType cacheType) const;
    // The target's definition under `url` when there is one; otherwise the other store's, written into the
    // target first; otherwise nothing.
    std::optional<ModuleDefinition> copyModuleDefinition(const platform::foundation::URL& url, CacheType to);

    // Sets the dependency list of `root` in "rootDependencyMap" and writes the whole map back.
    void cacheDependencyList(const std::string& root, const std::set<std::string>& specifiers, CacheType cacheType);
    // Removes the listed roots; writes the map back only when one was present.
    void removeDependencyList(const std::vector<std::string>& roots, CacheType cacheType);
    // Replaces the target's map with the other store's, unless that one is empty.
    void copyRootDependencyMap(CacheType to);

    std::optional<std::set<Locale>> additionalLocales(CacheType cacheType) const;
    // Adds the locale to the store's set; writes only when it was not yet in it.
    void saveAdditionalLocale(const Locale& locale, CacheType cacheType);
    // Replaces the target's set with the other store's when that one has a set.
    void copyAdditionalLocales(CacheType to);
    // Copies the other store's root modules into the target: those of each additional locale, then the
    // default ones. Nothing is removed from the target.
    void copyRootModules(CacheType to);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<KeyValueStore> productionCache_;
    std::shared_ptr<KeyValueStore> stagingCache_;
};

}  // namespace corvessa
