/*
 * Runs a module load as a chain of asynchronous passes. `runPass` obtains a mapping, from the URL
 * cache or from the endpoint, and gives it to `fetchModules`, which combines stored and downloaded
 * modules; `findDependenciesAndStaticResources` records them and returns the specifiers for the
 * next `runPass`. An empty set is the signal to stop: it leads to `finish`, which persists the
 * collected state and then calls the completion. Errors, counters and found resources pile up in
 * members without a lock, which relies on passes never overlapping.
 */
#include "Corvessa/Module/RecursiveModuleLoader.h"

#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/RootModuleCache.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <utility>

namespace corvessa {

using platform::foundation::URL;

namespace {

void logDownload(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::download);
}

// Compares without regard to case, so "/Resource/" matches too. The cast to unsigned char is
// needed because `std::tolower` is undefined for negative values.
bool startsWithResourcePrefix(std::string_view code, std::size_t position) {
    static constexpr std::string_view kPrefix = "/resource/";
    if (position + kPrefix.size() > code.size()) return false;
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(code[position + i])) != kPrefix[i]) return false;
    }
    return true;
}

// The first "/resource/<13 digits>/..." in `code` that runs up to the last "';" of its line; a scan
// rather than a regular expression, since minified lines can be megabytes long.
std::optional<std::string> findStaticResourcePath(std::string_view code) {
    // Must stay equal to the length of `kPrefix` in `startsWithResourcePrefix`, as the digits are
    // expected right after it.
    static constexpr std::size_t kPrefixLength = 10;
    static constexpr std::size_t kDigits = 13;
    for (std::size_t start = code.find('/'); start != std::string_view::npos; start = code.find('/', start + 1)) {
        if (!startsWithResourcePrefix(code, start)) continue;
        std::size_t digits = start + kPrefixLength;
        // The extra 1 is for the slash after the digits; without this test the reads below could
        // run past the end of the code.
        if (digits + kDigits + 1 > code.size()) continue;
        bool allDigits = std::all_of(code.begin() + digits, code.begin() + digits + kDigits,
                                     [](char c) { return c >= '0' && c <= '9'; });
        if (!allDigits || code[digits + kDigits] != '/') continue;
        std::size_t rest = digits + kDigits + 1;
        std::size_t lineEnd = code.find_first_of("\r\n", rest);
        std::string_view line =
            code.substr(rest, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - rest);
        // For "/resource/1234567890123/a.png';" `start` is 0, `rest` is 24 and `close` is 5, so
        // the 29 characters before the quote are returned. Taking the last "';" means that an
        // earlier one on the same line becomes part of the path.
        std::size_t close = line.rfind("';");
        if (close == std::string_view::npos) continue;
        return std::string(code.substr(start, rest + close - start));
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<RecursiveModuleLoader> RecursiveModuleLoader::make(const Endpoint& mappingEndpoint, URL baseURL,
                                                                   std::shared_ptr<DuoCacheStore> moduleStore,
                                                                   CacheType targetCacheType,
                                                                   std::shared_ptr<ModuleDownloader> downloader,
                                                                   std::optional<Locale> locale,
                                                                   std::optional<std::string> topLevelRoot) {
    Endpoint endpoint = mappingEndpoint;
    if (locale) {
        if (auto localized = mappingEndpoint.localizeTo(*locale)) endpoint = *localized;
    }
    // The loader must be owned by a shared_ptr, since the passes call `shared_from_this`.
    // `std::make_shared` cannot reach the private constructor, hence the plain `new`.
    return std::shared_ptr<RecursiveModuleLoader>(
        new RecursiveModuleLoader(std::move(endpoint), std::move(baseURL), std::move(moduleStore), targetCacheType,
                                  std::move(downloader), std::move(locale), std::move(topLevelRoot)));
}

// `cookies_` is read through the members, not the parameters, because `moduleStore` has been moved
// from by then. This works only while `moduleStore_` and `targetCacheType_` are declared before
// `cookies_`.
RecursiveModuleLoader::RecursiveModuleLoader(Endpoint mappingEndpoint, URL baseURL,
                                             std::shared_ptr<DuoCacheStore> moduleStore, CacheType targetCacheType,
                                             std::shared_ptr<ModuleDownloader> downloader, std::optional<Locale> locale,
                                             std::optional<std::string> topLevelRoot)
    : mappingEndpoint_(std::move(mappingEndpoint)),
      baseURL_(std::move(baseURL)),
      moduleStore_(std::move(moduleStore)),
      targetCacheType_(targetCacheType),
      downloader_(std::move(downloader)),
      locale_(std::move(locale)),
      topLevelRoot_(std::move(topLevelRoot)),
      cookies_(moduleStore_->cookies(targetCacheType_)) {}

void RecursiveModuleLoader::loadModules(const std::set<std::string>& specifiers, ModuleDownloader::Context context,
                                        Completion completion) {
    context_ = std::move(context);
    completion_ = std::move(completion);
    runPass(specifiers);
}

void RecursiveModuleLoader::runPass(std::set<std::string> specifiers) {
    // Created on the first pass and kept for the whole load. It has to come before the empty
    // check, because `finish` saves and counts through this cache even when nothing was asked for.
    if (!specifierURLCache_) specifierURLCache_ = moduleStore_->specifierURLCache(targetCacheType_, locale_);
    if (specifiers.empty()) {
        finish();
        return;
    }
    // Passes 1 to 64 may run and the 65th fails its specifiers. An empty pass has already returned
    // above, so it is not counted.
    if (++passCount_ > kMaxPasses || isRepeatedPassWithoutProgress(specifiers)) {
        failSpecifiers(specifiers);
        finish();
        return;
    }
    dependencyList_.insert(specifiers.begin(), specifiers.end());
    std::set<std::string> missing = findModulesWithoutMapping(specifiers);
    if (missing.empty()) {
        fetchModules(loadSpecifierURLMap(specifiers));
        return;
    }
    // The captured pointer keeps the loader alive until the callback has run.
    auto self = shared_from_this();
    downloader_->fetchMapping(mappingEndpoint_, missing, cookies_, context_,
                              [self](platform::foundation::Result<ModuleDownloader::MappingFetch> result) {
                                  ++self->requestCount_;
                                  if (result.isFailure()) {
                                      self->errors_.insert_or_assign(self->mappingEndpoint_.url(), result.error());
                                      // The empty set ends the load through `finish`, so whatever
                                      // earlier passes recorded is still saved and the completion
                                      // gets the error.
                                      self->runPass({});
                                      return;
                                  }
                                  self->fetchModules(ProcessedModuleMapping(result.value().mapping, self->baseURL_,
                                                                            self->downloader_->useBundling()));
                              });
}

// Compares both the specifiers and the record count, since the same request may succeed once more
// URLs are known. Say {x} is asked at count 0 and brings only y, which depends on x: the count
// becomes 1 and {x} is asked again. If y comes back with the same URL, the count stays 1, and the
// third request for {x} matches the second and stops the load.
bool RecursiveModuleLoader::isRepeatedPassWithoutProgress(const std::set<std::string>& specifiers) {
    for (const auto& [earlier, recordsThen] : earlierPasses_) {
        if (earlier == specifiers && recordsThen == recordCount_) return true;
    }
    earlierPasses_.emplace_back(specifiers, recordCount_);
    return false;
}

void RecursiveModuleLoader::failSpecifiers(const std::set<std::string>& specifiers) {
    std::string names;
    for (const auto& specifier : specifiers) names += (names.empty() ? "" : ", ") + specifier;
    Logger::error("Module loading stopped without a URL for: " + names, Logger::Subsystem::module,
                  Logger::Category::download);
    for (const auto& specifier : specifiers) {
        // `errors_` is keyed by URL, so a request URL built for the single specifier gives it an
        // entry of its own. Specifiers that fall back to the endpoint URL share one entry, and the
        // last one written stays.
        auto request = ModuleDownloader::compositeMappingRequest(mappingEndpoint_, {specifier}, {});
        URL url = request ? request->url() : mappingEndpoint_.url();
        errors_.insert_or_assign(url, platform::foundation::makeError(DownloadError::requestError(url, std::nullopt)));
    }
}

std::set<std::string> RecursiveModuleLoader::findModulesWithoutMapping(const std::set<std::string>& specifiers) {
    if (specifierURLCache_->isEmpty()) return specifiers;
    std::set<std::string> missing;
    for (const auto& specifier : specifiers) {
        if (!specifierURLCache_->urlForSpecifier(specifier)) missing.insert(specifier);
    }
    logDownload(std::to_string(missing.size()) + " modules without mapping.");
    newRootModules_.insert(missing.begin(), missing.end());
    return missing;
}

// The result has no bundle map, so `downloadURLs` looks up each specifier's own URL even when the
// downloader uses bundling.
ProcessedModuleMapping RecursiveModuleLoader::loadSpecifierURLMap(const std::set<std::string>& specifiers) const {
    ProcessedModuleMapping::SpecifierURLMap map;
    for (const auto& specifier : specifiers) {
        if (auto url = specifierURLCache_->urlForSpecifier(specifier)) map.insert_or_assign(specifier, *url);
    }
    return ProcessedModuleMapping(std::move(map));
}

void RecursiveModuleLoader::fetchModules(const ProcessedModuleMapping& mapping) {
    std::vector<std::string> missing;
    std::vector<ModuleFetchResult> stored = reuseStoredModules(mapping, missing);
    URLSet urls = mapping.downloadURLs(missing);
    int cacheCount = static_cast<int>(stored.size());
    // Counts URLs, not modules: a bundle that carries several missing modules adds one. Both
    // counts are taken before `stored` is moved into the callback.
    int serverCount = static_cast<int>(urls.size());
    auto self = shared_from_this();
    // Called even when `urls` is empty, because only the callback processes the stored modules and
    // starts the next pass. `mapping` is captured by copy, as the reference may not outlive this
    // function.
    downloader_->fetchModules(urls, moduleStore_->cookies(targetCacheType_), context_,
                              [self, mapping, results = std::move(stored), cacheCount,
                               serverCount](std::vector<ModuleFetchResult> downloaded) mutable {
                                  logDownload("Fetched " + std::to_string(mapping.specifierURLMap().size()) +
                                              " modules: " + std::to_string(cacheCount) + "(cache) - " +
                                              std::to_string(serverCount) + "(server)");
                                  self->requestCount_ += serverCount;
                                  results.insert(results.end(), std::make_move_iterator(downloaded.begin()),
                                                 std::make_move_iterator(downloaded.end()));
                                  auto [dependencies, resources] =
                                      self->findDependenciesAndStaticResources(results, mapping);
                                  self->foundStaticResourceUrls_.insert(resources.begin(), resources.end());
                                  self->runPass(std::move(dependencies));
                              });
}

// The plan's modules that the target store holds, or else the other store (copied into the target);
// `missing` receives the specifiers of the others.
std::vector<ModuleFetchResult> RecursiveModuleLoader::reuseStoredModules(const ProcessedModuleMapping& mapping,
                                                                         std::vector<std::string>& missing) {
    std::vector<ModuleFetchResult> stored;
    for (const auto& [specifier, url] : mapping.specifierURLMap()) {
        if (auto definition = moduleStore_->copyModuleDefinition(url, targetCacheType_)) {
            // The final `true` marks the result as coming from a store, which keeps
            // `findDependenciesAndStaticResources` from writing the definition again.
            stored.push_back(ModuleFetchResult::success(url, {std::move(*definition)}, true));
        } else {
            missing.push_back(specifier);
        }
    }
    return stored;
}

std::pair<std::set<std::string>, std::set<std::string>> RecursiveModuleLoader::findDependenciesAndStaticResources(
    const std::vector<ModuleFetchResult>& results, const ProcessedModuleMapping& mapping) {
    std::set<std::string> dependencies;
    std::set<std::string> resources;
    int errorCount = 0;
    for (const auto& result : results) {
        if (!result.isSuccess()) {
            errors_.insert_or_assign(result.url(), result.error());
            ++errorCount;
            continue;
        }
        for (const auto& definition : result.modules()) {
            std::optional<URL> url = result.url();
            // With bundling, one result can carry many modules and its URL is the bundle's, so
            // each module's own URL is looked up in the mapping. A module the mapping does not
            // list is not recorded, but its dependencies are still followed below.
            if (downloader_->useBundling()) {
                auto it = mapping.specifierURLMap().find(definition.specifier);
                url = it == mapping.specifierURLMap().end() ? std::nullopt : std::optional<URL>(it->second);
            }
            if (!url) {
                Logger::warning("Can't determine the URL for module with specifier " + definition.specifier + "!",
                                Logger::Subsystem::module, Logger::Category::download);
            } else {
                if (!result.fromCache() && !specifierURLCache_->urlForSpecifier(definition.specifier)) {
                    moduleStore_->cacheModuleDefinition(definition, *url, targetCacheType_);
                    ++saveCount_;
                }
                // Must run before `setURL`, which would make the two URLs equal. Recording the
                // same URL again is not progress, and `isRepeatedPassWithoutProgress` depends on
                // that.
                if (specifierURLCache_->urlForSpecifier(definition.specifier) != url) ++recordCount_;
                specifierURLCache_->setURL(*url, definition.specifier, false);
                dependencyList_.insert(definition.specifier);
            }
            for (const auto& reference : definition.dependencies.value_or(std::vector<ModuleReference>{})) {
                // Modules recorded earlier in this loop, and the module itself, are already known
                // and drop out. A dependency recorded later in the loop still goes to the next
                // pass, which then finds its URL in the cache and needs no mapping request for it.
                if (!specifierURLCache_->urlForSpecifier(reference.specifier)) dependencies.insert(reference.specifier);
            }
            if (auto path = staticResourceURL(definition)) resources.insert(*path);
        }
    }
    logDownload("Fetch results processed: " + std::to_string(errorCount) + " errors - " +
                std::to_string(dependencies.size()) + " dependencies.");
    return {std::move(dependencies), std::move(resources)};
}

std::optional<std::string> RecursiveModuleLoader::staticResourceURL(const ModuleDefinition& definition) {
    if (!definition.specifier.starts_with("@quorvane/resourceUrl")) return std::nullopt;
    return findStaticResourcePath(definition.code);
}

void RecursiveModuleLoader::finish() {
    finalizeLoading();
    logModuleLoaderStats();
    // Saving comes first, so the state is written before the caller hears of the result. The
    // callback is moved out and the member cleared before the call, so the loader no longer holds
    // on to anything the callback captured.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(std::move(errors_));
}

void RecursiveModuleLoader::finalizeLoading() {
    auto target = moduleStore_->cache(targetCacheType_);
    auto roots = target->rootModules(std::nullopt).value_or(std::set<std::string>{});
    // Skips the write when nothing would change: with stored roots {a, b}, a new {b} saves
    // nothing, while {b, c} saves {a, b, c}. `std::includes` needs sorted ranges, which `std::set`
    // provides.
    if (!newRootModules_.empty() &&
        !std::includes(roots.begin(), roots.end(), newRootModules_.begin(), newRootModules_.end())) {
        roots.insert(newRootModules_.begin(), newRootModules_.end());
        target->saveRootModules(roots, std::nullopt);
        ++saveCount_;
    }
    // One save covers the URLs recorded in all passes, and it also happens when the load ended
    // with errors.
    specifierURLCache_->saveMapping();
    ++saveCount_;
    moduleStore_->storeStaticResourceUrls(foundStaticResourceUrls_, targetCacheType_);
    ++saveCount_;
    if (topLevelRoot_) {
        moduleStore_->cacheDependencyList(*topLevelRoot_, dependencyList_, CacheType::production);
        ++saveCount_;
    }
}

void RecursiveModuleLoader::logModuleLoaderStats() const {
    auto keys = moduleStore_->cache(targetCacheType_)->keys();
    std::string line = "\U0001F4CA RML stats";
    if (locale_) line += " " + locale_->urlFragment();
    // Network requests are the mapping requests, failed ones included, plus one for each URL
    // handed to the downloader.
    line += ": " + std::to_string(requestCount_) + " network requests | " + std::to_string(saveCount_) + " saves | " +
            std::to_string(specifierURLCache_->count()) + " specifier-url pairs | " +
            std::to_string(keys ? keys->size() : 0) + " cache items";
    logDownload(line);
}

}  // namespace corvessa
