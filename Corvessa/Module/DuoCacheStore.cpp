/*
 * Keeps two stores behind two role pointers, with each role mirrored by a flag inside its store.
 * The constructor settles the roles from the flags; later operations look up their store through
 * cache(cacheType), which holds the mutex just long enough to copy a pointer, and then work on the
 * store without it. Larger entries are kept as JSON or handed to the store's typed accessors. The
 * copy operations read from flip(to) and write to `to`. An update fills staging, is marked ready,
 * and takes over when promoteStagingCache swaps the roles.
 */
#include "Corvessa/Module/DuoCacheStore.h"

#include "Corvessa/Common/CacheKey.h"
#include "Corvessa/Common/DurableWrites.h"
#include "Corvessa/Common/KeyValueStoreJSON.h"
#include "Corvessa/Common/Logger.h"

#include <utility>

namespace corvessa {

using platform::foundation::URL;

namespace {

// Writes a store's role flag only when it does not hold it already, so pairing the stores of an
// application that is already set up writes nothing.
void keepRoleFlag(KeyValueStore& store, bool isProduction) {
    // A missing flag equals neither text, so a new staging store gets an explicit "false" too.
    if (store.value(rawValue(CacheKey::isProduction)) != (isProduction ? "true" : "false")) store.setIsProduction(isProduction);
}

// A store that reads as empty and does not keep even its role flag (its files damaged) would drop every
// entry a download puts in it. It holds nothing the server cannot give again: it starts afresh.
void startAfreshIfUnwritable(KeyValueStore& store, bool isProduction) {
    // Runs after keepRoleFlag, so a missing flag here means that write did not last. A store that
    // still shows other entries is left alone, whatever its flag.
    if (store.value(rawValue(CacheKey::isProduction)) == (isProduction ? "true" : "false") || !store.isEmpty()) return;
    Logger::error("The store " + store.storeID() + " could not keep its entries and starts afresh.",
                  Logger::Subsystem::bootstrap, Logger::Category::cache);
    store.removeAll();
    // removeAll took any flag with it, so the role is written once more.
    store.setIsProduction(isProduction);
}

}  // namespace

std::string DuoCacheStore::Error::description() const {
    return "Both caches flagged as production. This is an invalid state!";
}

DuoCacheStore::DuoCacheStore(std::shared_ptr<KeyValueStore> firstCache, std::shared_ptr<KeyValueStore> secondCache) {
    // Both flags are read before anything is moved or written, so the throw below leaves the
    // stores as they were.
    bool firstIsProduction = firstCache->isProduction();
    bool secondIsProduction = secondCache->isProduction();
    if (firstIsProduction && secondIsProduction) throw Error(Error::Code::twoProductionCaches);
    // Flags false/true make the second store production; true/false and false/false both choose
    // the first, so a new pair starts with the first as production.
    if (secondIsProduction) {
        productionCache_ = std::move(secondCache);
        stagingCache_ = std::move(firstCache);
    } else {
        productionCache_ = std::move(firstCache);
        stagingCache_ = std::move(secondCache);
    }
    // Either flag alone is harmless after a crash: pairing flags the stores again.
    writeDurablyTogether({productionCache_, stagingCache_}, [this] {
        keepRoleFlag(*productionCache_, true);
        keepRoleFlag(*stagingCache_, false);
    });
    // Must follow the flag writes: before them a new store is empty and unflagged, and would be
    // taken for a damaged one.
    startAfreshIfUnwritable(*productionCache_, true);
    startAfreshIfUnwritable(*stagingCache_, false);
}

std::shared_ptr<DuoCacheStore> DuoCacheStore::makeResourceCacheStore(const CacheProvider& cacheProvider) {
    // Separate statements fix the order of the two requests; as arguments of one call they could
    // be evaluated in either order.
    auto first = cacheProvider(CacheID::resourceCache1);
    auto second = cacheProvider(CacheID::resourceCache2);
    return std::make_shared<DuoCacheStore>(std::move(first), std::move(second));
}

std::shared_ptr<DuoCacheStore> DuoCacheStore::makeModuleCacheStore(const CacheProvider& cacheProvider) {
    auto first = cacheProvider(CacheID::moduleCache1);
    auto second = cacheProvider(CacheID::moduleCache2);
    return std::make_shared<DuoCacheStore>(std::move(first), std::move(second));
}

// Hands out a shared pointer copied under the lock, so the store stays alive for the caller. The
// pointer does not follow a later switch: it still names the same store, which may by then have
// the other role.
std::shared_ptr<KeyValueStore> DuoCacheStore::productionCache() const {
    std::lock_guard lock(mutex_);
    return productionCache_;
}

std::shared_ptr<KeyValueStore> DuoCacheStore::stagingCache() const {
    std::lock_guard lock(mutex_);
    return stagingCache_;
}

std::shared_ptr<KeyValueStore> DuoCacheStore::cache(CacheType cacheType) const {
    // The accessors take the mutex, which is not recursive, so this must not be called while
    // mutex_ is held.
    return cacheType == CacheType::production ? productionCache() : stagingCache();
}

std::optional<std::string> DuoCacheStore::value(const std::string& key, CacheType cacheType) const {
    return cache(cacheType)->value(key);
}

void DuoCacheStore::cache(const std::string& value, const std::string& key, CacheType cacheType) {
    cache(cacheType)->setValue(value, key);
}

void DuoCacheStore::clear(CacheType cacheType) {
    // Looked up once, so the check, the removal and the flag all concern the same store.
    auto store = cache(cacheType);
    const bool isProduction = cacheType == CacheType::production;
    // A store holding only its role flag is clear already; clearing it again would rewrite its files and
    // the key store durably for nothing (an offline start clears the empty staging store on the main thread).
    if (store->count() == 1 && store->value(rawValue(CacheKey::isProduction)) == (isProduction ? "true" : "false")) {
        return;
    }
    store->removeAll();
    // Without the flag a production store would lose its role at the next launch: if it were the
    // second of the pair, the constructor would find no flag set and choose the first.
    store->setIsProduction(isProduction);
}

void DuoCacheStore::clearAll() {
    clear(CacheType::production);
    clear(CacheType::staging);
}

// The order matters: after the switch, staging means the former production store, so the clear
// drops the old content and not the new. With Module_Cache1 in production and an update in
// Module_Cache2, the second becomes production as it stands and the first is emptied, its
// "isUpdateReady" included. switchRoles releases the mutex before clear needs it.
void DuoCacheStore::promoteStagingCache() {
    switchRoles();
    clear(CacheType::staging);
}

void DuoCacheStore::switchRoles() {
    std::lock_guard lock(mutex_);
    // Lowered before the other is raised: a stop between the two writes leaves both "false", which
    // the constructor resolves to the first store, whereas the reverse order could leave both
    // "true", which it refuses. The lock covers the writes and the swap, so the accessors never
    // see half a switch.
    productionCache_->setIsProduction(false);
    stagingCache_->setIsProduction(true);
    std::swap(productionCache_, stagingCache_);
}

bool DuoCacheStore::isStagingCacheUpdateReady() const {
    // A missing entry does not equal "true", so a staging store that was just cleared is not
    // ready.
    return stagingCache()->value(rawValue(CacheKey::isUpdateReady)) == "true";
}

void DuoCacheStore::setIsStagingCacheUpdateReady(bool ready) {
    stagingCache()->setValue(ready ? "true" : "false", rawValue(CacheKey::isUpdateReady));
}

std::optional<Manifest> DuoCacheStore::manifest(CacheType cacheType) const {
    return readJSON<Manifest>(*cache(cacheType), rawValue(CacheKey::manifest));
}

void DuoCacheStore::cacheManifest(const Manifest& manifest, CacheType cacheType) {
    writeJSON(*cache(cacheType), rawValue(CacheKey::manifest), manifest, Logger::Subsystem::bootstrap,
              "Failed to cache manifest!");
}

std::vector<platform::net::Cookie> DuoCacheStore::cookies(CacheType cacheType) const {
    return cache(cacheType)->cookies();
}

void DuoCacheStore::saveCookies(const std::vector<platform::net::Cookie>& cookies, CacheType cacheType) {
    cache(cacheType)->saveCookies(cookies);
}

std::set<std::string> DuoCacheStore::storedStaticResourceUrls(CacheType cacheType) const {
    return readJSON<std::set<std::string>>(*cache(cacheType), rawValue(CacheKey::foundStaticResourceUrls))
        .value_or(std::set<std::string>{});
}

void DuoCacheStore::storeStaticResourceUrls(const std::set<std::string>& urls, CacheType cacheType) {
    // A stored {a, b} united with {b, c} is written as {a, b, c}. An undecodable set reads as
    // empty, so it is replaced by `urls` alone.
    std::set<std::string> all = storedStaticResourceUrls(cacheType);
    all.insert(urls.begin(), urls.end());
    writeJSON(*cache(cacheType), rawValue(CacheKey::foundStaticResourceUrls), all, Logger::Subsystem::module,
              "Failed to save static resource urls!");
}

void DuoCacheStore::clearStoredStaticResourceUrls(CacheType cacheType) {
    cache(cacheType)->removeValue(rawValue(CacheKey::foundStaticResourceUrls));
}

std::optional<std::set<std::string>> DuoCacheStore::rootModules(CacheType cacheType,
                                                                const std::optional<Locale>& locale) const {
    return cache(cacheType)->rootModules(locale);
}

std::optional<KeyValueStore::SpecifierURLMap> DuoCacheStore::specifierURLMap(
    CacheType cacheType, const std::optional<Locale>& locale) const {
    return cache(cacheType)->specifierURLMap(locale);
}

std::shared_ptr<SpecifierURLCache> DuoCacheStore::specifierURLCache(CacheType cacheType,
                                                                    const std::optional<Locale>& locale) const {
    // The role is resolved now; a later switchRoles does not move the view to the other store.
    return std::make_shared<SpecifierURLCache>(cache(cacheType), locale);
}

void DuoCacheStore::cacheModuleDefinition(const ModuleDefinition& definition, const URL& url, CacheType cacheType) {
    writeJSON(*cache(cacheType), url.absoluteString(), definition, Logger::Subsystem::module,
              "Failed to cache module definition!");
}

std::optional<ModuleDefinition> DuoCacheStore::moduleDefinition(const URL& url, CacheType cacheType) const {
    return readJSON<ModuleDefinition>(*cache(cacheType), url.absoluteString());
}

std::optional<ModuleDefinition> DuoCacheStore::copyModuleDefinition(const URL& url, CacheType to) {
    // A definition already in the target wins and is not refreshed from the other store. One that
    // cannot be decoded counts as absent and is overwritten when the other store has it.
    if (auto existing = moduleDefinition(url, to)) return existing;
    auto source = moduleDefinition(url, flip(to));
    if (source) cacheModuleDefinition(*source, url, to);
    // Returned even if writing it to the target only logged a failure.
    return source;
}

void DuoCacheStore::cacheDependencyList(const std::string& root, const std::set<std::string>& specifiers,
                                        CacheType cacheType) {
    // One lookup serves both the read and the write, so a map read from one store is never saved
    // into the other.
    auto store = cache(cacheType);
    auto map = store->rootDependencyMap();
    map[root] = specifiers;
    store->saveRootDependencyMap(map);
}

void DuoCacheStore::removeDependencyList(const std::vector<std::string>& roots, CacheType cacheType) {
    auto store = cache(cacheType);
    auto map = store->rootDependencyMap();
    if (map.empty()) return;
    bool removed = false;
    // The erase stands left of the || so that it runs for every root; with `removed` first, the
    // loop would stop erasing after its first hit.
    for (const auto& root : roots) removed = map.erase(root) > 0 || removed;
    if (removed) store->saveRootDependencyMap(map);
}

void DuoCacheStore::copyRootDependencyMap(CacheType to) {
    auto map = cache(flip(to))->rootDependencyMap();
    // An empty source leaves the target's map in place instead of wiping it.
    if (map.empty()) return;
    cache(to)->saveRootDependencyMap(map);
}

std::optional<std::set<Locale>> DuoCacheStore::additionalLocales(CacheType cacheType) const {
    return cache(cacheType)->additionalLocales();
}

void DuoCacheStore::saveAdditionalLocale(const Locale& locale, CacheType cacheType) {
    auto store = cache(cacheType);
    auto locales = store->additionalLocales().value_or(std::set<Locale>{});
    // insert reports false in `second` for a locale already present, which skips the write.
    if (locales.insert(locale).second) store->saveAdditionalLocales(locales);
}

void DuoCacheStore::copyAdditionalLocales(CacheType to) {
    // Replaces rather than merges: a target holding {en} and a source holding {de} end with {de}.
    if (auto locales = cache(flip(to))->additionalLocales()) cache(to)->saveAdditionalLocales(*locales);
}

void DuoCacheStore::copyRootModules(CacheType to) {
    auto source = cache(flip(to));
    auto target = cache(to);
    // Walks the source's own locale set, so it works whether or not copyAdditionalLocales has run.
    // Roots stored for a locale outside that set are not copied.
    for (const auto& locale : source->additionalLocales().value_or(std::set<Locale>{})) {
        if (auto roots = source->rootModules(locale)) target->saveRootModules(*roots, locale);
    }
    // No locale stands for the default roots, which the loop above does not reach.
    if (auto roots = source->rootModules(std::nullopt)) target->saveRootModules(*roots, std::nullopt);
}

}  // namespace corvessa
