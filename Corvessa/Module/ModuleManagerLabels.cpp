// Label modules of further locales and the application download.
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/ModuleManager.h"
#include "Corvessa/Module/RootModuleCache.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <utility>

namespace corvessa {

namespace {

// The completions that call this go on to a step that takes no error, so a failed label download
// survives only as this log line. An empty optional means success and logs nothing.
void logLabelFailure(const Locale& locale, const std::optional<ModuleManagerError>& error) {
    if (!error) return;
    Logger::error("Failed to download label modules for " + locale.urlFragment() + "! " + error->caseName(),
                  Logger::Subsystem::unspecified, Logger::Category::unspecified);
}

}  // namespace

// Works from what is already cached: it walks the cached graph of each specifier, collects the
// label modules in it and requests just those for the locale. Completion may run before this
// function returns, because the early exits call it directly. Having nothing to download counts as
// success.
void ModuleManager::downloadLabelModules(const std::set<std::string>& specifiers, const Locale& locale,
                                         CacheType cacheType, Context context, ErrorCompletion completion) {
    std::string fragment = locale.urlFragment();
    if (defaultLocale() == fragment) {
        Logger::info("Target locale is the same as the default locale, nothing to download.", Logger::Subsystem::module,
                     Logger::Category::unspecified);
        completion(std::nullopt);
        return;
    }
    auto endpoint = mappingEndpoint();
    if (!endpoint) {
        completion(ModuleManagerError(ModuleManagerError::Code::invalidMappingURL));
        return;
    }
    std::set<std::string> roots;
    std::set<std::string> labels;
    // A specifier with no cached graph is skipped and adds nothing. For example, if the graph of
    // "app" holds "util" and "@quorvane/label-x", labels gains "@quorvane/label-x" and roots gains
    // "app"; a specifier whose graph has no label module stays out of roots.
    for (const auto& specifier : specifiers) {
        auto graph = cachedModulesAndDependencies(specifier);
        if (!graph) continue;
        bool found = false;
        for (const auto& definition : *graph) {
            if (!isLabelModule(definition.specifier)) continue;
            labels.insert(definition.specifier);
            found = true;
        }
        if (found) roots.insert(specifier);
    }
    if (labels.empty()) {
        Logger::info("No label module found, nothing to download.", Logger::Subsystem::module,
                     Logger::Category::unspecified);
        completion(std::nullopt);
        return;
    }
    Logger::info(
        "Identified " + std::to_string(labels.size()) + " label modules, loading them for " + fragment + " ...",
        Logger::Subsystem::unspecified, Logger::Category::unspecified);
    // The locale and its roots are recorded before the download starts and are not undone here if
    // it fails. loadLabelModulesForAllLocales works from such records, so a later run can try the
    // locale again.
    moduleStore_->saveAdditionalLocale(locale, cacheType);
    RootModuleCache(moduleStore_->cache(cacheType), locale).addModules(roots);
    // Passes the label modules, not the roots, so the locale's request names no other modules.
    loadModulesAndDependencies(*endpoint, labels, cacheType, std::move(context), locale, std::nullopt,
                               std::move(completion));
}

// Runs `then` on success and on failure alike; a caller that needs the outcome has to look in the
// cache.
void ModuleManager::loadLabelModules(const std::string& specifier, const Locale& locale, CacheType cacheType,
                                     Context context, std::function<void()> then) {
    downloadLabelModules({specifier}, locale, cacheType, std::move(context),
                         [locale, then = std::move(then)](std::optional<ModuleManagerError> error) {
                             logLabelFailure(locale, error);
                             then();
                         });
}

// Starts one label download per recorded locale without waiting in between, and runs `then` once
// after the last has reported. A failed locale is logged and does not hold back the others.
void ModuleManager::loadLabelModulesForAllLocales(CacheType cacheType, Context context, std::function<void()> then) {
    auto locales = moduleStore_->additionalLocales(cacheType);
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();
    // No recorded locales is treated as an empty set: the loop does nothing and the notify below
    // still runs `then`.
    for (const auto& locale : locales.value_or(std::set<Locale>{})) {
        auto roots = moduleStore_->rootModules(cacheType, locale);
        if (!roots) continue;
        // Must come before the download call, which can complete synchronously; its leave() would
        // otherwise precede the matching enter(). Locales without recorded roots are skipped
        // above, so they never enter the group.
        group->enter();
        downloadLabelModules(*roots, locale, cacheType, context,
                             [group, locale](std::optional<ModuleManagerError> error) {
                                 logLabelFailure(locale, error);
                                 group->leave();
                             });
    }
    group->notify(platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated),
                  [group, then = std::move(then)] { then(); });
}

// Runs in two stages: label modules for the recorded locales first, then the application's own
// list with no locale. The label stage reads graphs as they are cached before the second stage
// begins.
void ModuleManager::downloadAppModules(std::optional<Endpoint> mappingEndpoint,
                                       const std::vector<ModuleReference>& moduleReferences, CacheType cacheType,
                                       Context context, ErrorCompletion completion) {
    // Stored before anything else because the label stage takes no endpoint argument and asks
    // mappingEndpoint() for it. An absent endpoint is passed on too, before the error is returned.
    setMappingEndpoint(mappingEndpoint);
    if (!mappingEndpoint) {
        completion(ModuleManagerError(ModuleManagerError::Code::invalidMappingURL));
        return;
    }
    auto list = completeModuleList(moduleReferences);
    if (list.empty()) {
        Logger::info("No module specifiers provided, module loading skipped.", Logger::Subsystem::module,
                     Logger::Category::download);
        completion(std::nullopt);
        return;
    }
    // The callback holds a strong reference, so the manager lives until the label stage ends and
    // the main load can start. shared_from_this() requires that a shared_ptr already owns the
    // manager.
    auto self = shared_from_this();
    loadLabelModulesForAllLocales(
        cacheType, context,
        [self, endpoint = *mappingEndpoint, list, cacheType, context, completion = std::move(completion)]() mutable {
            self->loadModulesAndDependencies(endpoint, list, cacheType, std::move(context), std::nullopt, std::nullopt,
                                             std::move(completion));
        });
}

}  // namespace corvessa
