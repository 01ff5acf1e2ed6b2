// Performs one load: makes sure the definitions of a set of specifiers and of everything they depend on
// are in one store of the module store pair, and that the store's specifier-to-URL map (for the load's
// locale), root modules, static-resource paths and the root's dependency list are up to date.
//
// It works in passes: each pass asks the mapping endpoint for the specifiers without a known URL, takes
// the modules the pair already holds (copying them into the target store when only the other store has
// them), has the downloader fetch the others, records what arrived and follows the dependencies not yet
// known in the next pass. The downloader never touches the pair: the loader does all of a load's store
// work. A pass that asks for exactly the specifiers of an earlier pass while nothing new was recorded
// since, or a pass beyond kMaxPasses, ends the load with those specifiers as errors, so a server that
// never resolves a dependency cannot keep a load (and every load queued behind it) running for ever.
//
// Thread safety: used for one load only. The first pass runs on the caller's thread, later passes and
// the completion on the downloader's callback threads; passes never overlap. The load keeps the loader
// alive until its completion has been called, exactly once.
#pragma once

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Common/CacheType.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Module/ModuleDownloader.h"
#include "Corvessa/Module/ProcessedModuleMapping.h"
#include "Corvessa/Module/SpecifierURLCache.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT RecursiveModuleLoader : public std::enable_shared_from_this<RecursiveModuleLoader> {
public:
    // Failures of a load keyed by the failing URL (mapping endpoint or module URL).
    using Errors = std::map<platform::foundation::URL, platform::foundation::ErrorPtr, URLLess>;
    using Completion = std::function<void(Errors)>;

    static constexpr int kMaxPasses = 64;

    // With a locale the mapping endpoint is localized to it (or used as given when that is not possible).
    // The pinning cookies are read from the target store now.
    static std::shared_ptr<RecursiveModuleLoader> make(
        const Endpoint& mappingEndpoint, platform::foundation::URL baseURL, std::shared_ptr<DuoCacheStore> moduleStore,
        CacheType targetCacheType, std::shared_ptr<ModuleDownloader> downloader, std::optional<Locale> locale,
        std::optional<std::string> topLevelRoot);
    RecursiveModuleLoader(const RecursiveModuleLoader&) = delete;
    RecursiveModuleLoader& operator=(const RecursiveModuleLoader&) = delete;

    // Loads `specifiers` and their dependencies; returns at once. An empty set only finalises. The
    // completion receives the errors of the whole load (empty: success).
    void loadModules(const std::set<std::string>& specifiers, ModuleDownloader::Context context, Completion completion);

    // The static-resource path ("/resource/<13 digits>/<name>", up to the last "';" of its line) in the
    // code of a "@quorvane/resourceUrl..." module; nothing for other modules or without a match.
    static std::optional<std::string> staticResourceURL(const ModuleDefinition& definition);

private:
    RecursiveModuleLoader(Endpoint mappingEndpoint, platform::foundation::URL baseURL,
                          std::shared_ptr<DuoCacheStore> moduleStore, CacheType targetCacheType,
                          std::shared_ptr<ModuleDownloader> downloader, std::optional<Locale> locale,
                          std::optional<std::string> topLevelRoot);

    void runPass(std::set<std::string> specifiers);
    bool isRepeatedPassWithoutProgress(const std::set<std::string>& specifiers);
    void failSpecifiers(const std::set<std::string>& specifiers);
    std::set<std::string> findModulesWithoutMapping(const std::set<std::string>& specifiers);
    ProcessedModuleMapping loadSpecifierURLMap(const std::set<std::string>& specifiers) const;
    void fetchModules(const ProcessedModuleMapping& mapping);
    std::vector<ModuleFetchResult> reuseStoredModules(const ProcessedModuleMapping& mapping,
                                                      std::vector<std::string>& missing);
    std::pair<std::set<std::string>, std::set<std::string>> findDependenciesAndStaticResources(
        const std::vector<ModuleFetchResult>& results, const ProcessedModuleMapping& mapping);
    void finish();
    void finalizeLoading();
    void logModuleLoaderStats() const;

    const Endpoint mappingEndpoint_;
    const platform::foundation::URL baseURL_;
    const std::shared_ptr<DuoCacheStore> moduleStore_;
    const CacheType targetCacheType_;
    const std::shared_ptr<ModuleDownloader> downloader_;
    const std::optional<Locale> locale_;
    const std::optional<std::string> topLevelRoot_;
    const std::vector<platform::net::Cookie> cookies_;

    ModuleDownloader::Context context_;
    Completion completion_;
    std::shared_ptr<SpecifierURLCache> specifierURLCache_;
    std::set<std::string> newRootModules_;
    Errors errors_;
    std::set<std::string> dependencyList_;
    int requestCount_ = 0;
    int saveCount_ = 0;
    std::set<std::string> foundStaticResourceUrls_;
    int passCount_ = 0;
    int recordCount_ = 0;  // URLs recorded so far; a pass that records none made no progress
    std::vector<std::pair<std::set<std::string>, int>> earlierPasses_;
};

}  // namespace corvessa
