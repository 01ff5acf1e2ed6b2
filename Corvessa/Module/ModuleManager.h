// Owns the on-device copy of the web application's JavaScript modules: a production module store that
// serves the running application and a staging store that receives the next version.
//
// It answers which cached modules a specifier needs, starts recursive loads (one at a time, through the
// task center) that fetch specifiers with all their dependencies into one store, downloads label modules
// for further locales and whole applications into staging, checks the server for changed modules,
// promotes or clears its stores, and answers the bridge's module, module URL and mapping requests.
//
// Thread safety: every operation may be called from any thread. The mapping endpoint, the default locale
// and the URL finder are guarded by a lock. Bridge requests that must load first are served one at a
// time on "com.quorvane.vsdk.module-plugin-queue", each finishing before the next starts, without
// blocking a thread while a load runs; no operation waits for a load on the caller's thread. Every
// completion is called exactly once, also when the manager is released while work is pending.
#pragma once

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Bootstrap/ModuleReference.h"
#include "Corvessa/Common/CacheType.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/AsyncSerialLine.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Module/LocalModuleLoader.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Corvessa/Module/ModuleDownloader.h"
#include "Corvessa/Module/ModuleLoadingTaskCenter.h"
#include "Corvessa/Module/ModuleManagerError.h"
#include "Corvessa/Module/ModuleMapping.h"
#include "Corvessa/Module/ModuleURLFinder.h"
#include "Outside/Observability/InstrumentedSession.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ModuleManager : public std::enable_shared_from_this<ModuleManager> {
public:
    using Context = ModuleDownloader::Context;
    // No error, or the manager's error.
    using ErrorCompletion = std::function<void(std::optional<ModuleManagerError>)>;

    // The runtime switches the manager reads.
    struct Configuration {
        platform::foundation::URL baseURL;  // the server base URL; mapping and module URLs resolve against it
        bool useModuleBundling = false;
        // Development overrides of module code; applied only where LocalModuleLoader::overridesPermitted().
        std::shared_ptr<const LocalModuleLoader> localModuleLoader;
        // Lets the downloader fetch http URLs of loopback hosts (tests only).
        bool allowLoopbackHTTP = false;
    };

    // Asks the host for "Module_Cache1" and "Module_Cache2" and pairs them. Throws the host's error, or
    // DuoCacheStore::Error when both stores are flagged production.
    static std::shared_ptr<ModuleManager> make(
        std::shared_ptr<HostApp> hostApp, Configuration configuration,
        const std::shared_ptr<outside::observability::InstrumentedSession>& session,
        std::shared_ptr<ModuleLoadingTaskCenter> moduleLoadingTaskCenter, double multipleModuleLoadSizeLimit);
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    const std::shared_ptr<DuoCacheStore>& moduleStore() const { return moduleStore_; }
    // The host the manager was made with (the module plugin reports invalidations to it).
    const std::shared_ptr<HostApp>& hostApp() const { return hostApp_; }
    double moduleCodeDataSizeLimit() const { return moduleCodeDataSizeLimit_; }

    // Setting the endpoint also sets the default locale to the endpoint's locale segment.
    void setMappingEndpoint(std::optional<Endpoint> endpoint);
    std::optional<Endpoint> mappingEndpoint() const;
    std::optional<std::string> defaultLocale() const;

    // The cached module URL for a specifier, or nothing when it must be loaded first.
    std::optional<platform::foundation::URL> cachedURL(const std::string& specifier,
                                                       const std::optional<Locale>& locale);

    // The cached module graph of `specifier` in the production store (local overrides applied): nothing
    // when the specifier has no URL or its definition is missing; dependencies that are not cached are
    // left out.
    std::optional<std::unordered_set<ModuleDefinition>> cachedModulesAndDependencies(const std::string& specifier);

    // The specifiers of `references` with the production store's root modules.
    std::set<std::string> completeModuleList(const std::vector<ModuleReference>& references);

    // Label modules ("@quorvane/label...") of the cached graphs of `specifiers`, loaded for `locale` into
    // the store of `cacheType` through the locale's mapping endpoint; the roots and the locale are
    // recorded. Nothing to do (same locale as the default, no label module found) is success.
    void downloadLabelModules(const std::set<std::string>& specifiers, const Locale& locale, CacheType cacheType,
                              Context context, ErrorCompletion completion);

    // Downloads an application's modules into `cacheType`: first the label modules of every remembered
    // locale, then the references and the stored root modules with all their dependencies.
    void downloadAppModules(std::optional<Endpoint> mappingEndpoint,
                            const std::vector<ModuleReference>& moduleReferences, CacheType cacheType, Context context,
                            ErrorCompletion completion);

    // Whether the server maps the application's modules differently from the production store; on a
    // change the staging store is seeded with production's root modules, locales and dependency map.
    // Completes with the flag, or failure (ModuleManagerError).
    void haveAppModulesChangedOnServer(std::optional<Endpoint> mappingEndpoint,
                                       const std::vector<ModuleReference>& moduleReferences, Context context,
                                       std::function<void(platform::foundation::Result<bool>)> completion);
    // Logs how the keys of the staging store differ from production's.
    void logModuleCacheContentDiff();
    // Makes the staging store production (the old production content is dropped).
    void promoteCache();
    // Empties both stores; they keep their roles.
    void clearCache();

    // The module URL of `specifier` as absolute text and whether it was cached before any load. An
    // uncached specifier is loaded into production first (with its label modules for `locale`).
    void getModuleURL(const std::string& specifier, const std::optional<Locale>& locale, Context context,
                      std::function<void(platform::foundation::Result<std::pair<std::string, bool>>)> completion);
    // The production store's definition at `urlString` (absolute or relative to the base URL); never
    // downloads. Completes before it returns.
    void getModule(
        const std::string& urlString,
        const std::function<void(platform::foundation::Result<std::pair<ModuleDefinition, bool>>)>& completion);
    // The mappings the caller does not know yet (not in `knownModules`), one specifier per URL; the
    // specifier is loaded first when it is not mapped.
    void getMappings(const std::string& specifier, const std::vector<std::string>& knownModules,
                     const std::optional<Locale>& locale, Context context,
                     std::function<void(platform::foundation::Result<ModuleMapping>)> completion);

private:
    ModuleManager(std::shared_ptr<HostApp> hostApp, Configuration configuration,
                  std::shared_ptr<DuoCacheStore> moduleStore, std::shared_ptr<ModuleDownloader> downloader,
                  std::shared_ptr<ModuleLoadingTaskCenter> moduleLoadingTaskCenter, double multipleModuleLoadSizeLimit);

    std::shared_ptr<ModuleURLFinder> finder() const;
    ModuleDefinition overrideModuleDefinition(const ModuleDefinition& definition) const;
    void loadCachedModuleAndDependencies(const ModuleDefinition& module, SpecifierURLCache& specifierURLCache,
                                         CacheType cacheType, std::unordered_set<ModuleDefinition>& result);
    void loadModulesAndDependencies(const Endpoint& mappingEndpoint, const std::set<std::string>& specifiers,
                                    CacheType cacheType, Context context, std::optional<Locale> locale,
                                    std::optional<std::string> topLevelRoot, ErrorCompletion completion);
    static std::optional<ModuleManagerError> processModuleLoadResult(const RecursiveModuleLoader::Errors& errors);
    void loadLabelModules(const std::string& specifier, const Locale& locale, CacheType cacheType, Context context,
                          std::function<void()> then);
    void loadLabelModulesForAllLocales(CacheType cacheType, Context context, std::function<void()> then);
    bool didSpecifierURLMapChange(const KeyValueStore::SpecifierURLMap& newMap,
                                  const std::optional<KeyValueStore::SpecifierURLMap>& cachedMap) const;
    void loadForRequest(const std::string& specifier, const std::optional<Locale>& locale, Context context,
                        const Endpoint& endpoint, std::optional<std::string> topLevelRoot, std::function<void()> then);
    static ModuleMapping convertMappings(std::map<std::string, std::string> maps,
                                         const std::vector<std::string>& knownModules);

    const std::shared_ptr<HostApp> hostApp_;
    const Configuration configuration_;
    const std::shared_ptr<DuoCacheStore> moduleStore_;
    const std::shared_ptr<ModuleDownloader> moduleDownloader_;
    const std::shared_ptr<ModuleLoadingTaskCenter> moduleLoadingTaskCenter_;
    const double moduleCodeDataSizeLimit_;
    AsyncSerialLine modulePluginLine_;

    mutable std::mutex mutex_;
    std::optional<Endpoint> mappingEndpoint_;
    std::optional<std::string> defaultLocale_;
    std::shared_ptr<ModuleURLFinder> moduleURLFinder_;
};

}  // namespace corvessa
