#include "Corvessa/Module/ModuleDownloader.h"

#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Bootstrap/DownloadURLPolicy.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/VSDKRequest.h"
#include "Corvessa/Module/BundledModules.h"
#include "Corvessa/Module/SpecifierEncoding.h"
#include "Corvessa/Module/TextValidation.h"
#include "Outside/Observability/GdprSanitizing.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleBundleDownload.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleDownload.pb.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

namespace corvessa {

using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::JSON;
using platform::foundation::makeError;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using platform::net::Cookie;

// The outcome of one mapping request: the mapping, or the error with the HTTP status when there was one.
struct ModuleDownloader::MappingAnswer {
    std::optional<ModuleMapping> mapping;
    ErrorPtr error;
    std::optional<int> statusCode;
};

namespace {

void logInfo(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::download);
}

void logError(const std::string& message) {
    Logger::error(message, Logger::Subsystem::module, Logger::Category::download);
}

void logDecodingFailure(const std::exception& error, const URL& url, const Data& body) {
    platform::foundation::GenericError decodingError(error.what());
    logDownloadError(&decodingError, url, Logger::Subsystem::module);
    if (isValidUTF8(body)) logError("Unable to decode: " + body);
}

bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

std::shared_ptr<platform::dispatch::DispatchQueue> userInitiatedQueue() {
    return platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated);
}

// Calls the wrapped completion at most once, whatever the data loader does.
HostApp::SendCompletion once(HostApp::SendCompletion completion) {
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [called, completion = std::move(completion)](std::optional<Data> body,
                                                        std::optional<HTTPURLResponse> response, ErrorPtr error) {
        if (called->exchange(true)) return;
        completion(std::move(body), std::move(response), std::move(error));
    };
}

}  // namespace

std::shared_ptr<ModuleDownloader> ModuleDownloader::make(
    DataLoader dataLoader, const std::shared_ptr<outside::observability::InstrumentedSession>& session,
    bool useBundling, bool allowLoopbackHTTP) {
    auto instrumentation = session ? session->instrumentation("ModuleDownloader") : nullptr;
    return std::shared_ptr<ModuleDownloader>(
        new ModuleDownloader(std::move(dataLoader), std::move(instrumentation), useBundling, allowLoopbackHTTP));
}

ModuleDownloader::ModuleDownloader(DataLoader dataLoader,
                                   std::shared_ptr<outside::observability::Instrumentation> instrumentation,
                                   bool useBundling, bool allowLoopbackHTTP)
    : dataLoader_(std::move(dataLoader)),
      instrumentation_(std::move(instrumentation)),
      useBundling_(useBundling),
      allowLoopbackHTTP_(allowLoopbackHTTP) {}

bool ModuleDownloader::isFetchable(const URL& url) const {
    return DownloadURLPolicy{allowLoopbackHTTP_}.permits(url);
}

std::optional<URLRequest> ModuleDownloader::compositeMappingRequest(const Endpoint& endpoint,
                                                                    const std::set<std::string>& specifiers,
                                                                    const std::vector<Cookie>& cookies) {
    std::string list;
    for (const auto& specifier : specifiers) list += (list.empty() ? "" : ",") + encodeModuleSpecifier(specifier);
    auto url = URL::fromString(endpoint.url().absoluteString() + list + endpoint.queryString());
    if (!url) return std::nullopt;
    return makeVSDKRequest(*url, cookies);
}

void ModuleDownloader::fetchMapping(const Endpoint& endpoint, const std::set<std::string>& specifiers,
                                    const std::vector<Cookie>& cookies, Context context, MappingCompletion completion) {
    auto request = compositeMappingRequest(endpoint, specifiers, cookies);
    if (!request) {
        logError("Failed to construct a mapping request with the endpoint!");
        completion(platform::foundation::Result<MappingFetch>::failure(makeError(DownloadError::invalidEndpoint(endpoint))));
        return;
    }
    logInfo("Downloading module mapping of " + std::to_string(specifiers.size()) + " specifiers ...");
    auto self = shared_from_this();
    fetchMappingFromServer(*request, context, [self, endpoint, specifiers, cookies, context,
                                               completion = std::move(completion)](MappingAnswer answer) {
        if (answer.mapping) {
            completion(platform::foundation::Result<MappingFetch>::success({std::move(*answer.mapping), {}, {}}));
            return;
        }
        bool refused = answer.statusCode == 404 || answer.statusCode == 500;
        if (!refused || specifiers.size() < 2) {
            completion(platform::foundation::Result<MappingFetch>::failure(answer.error));
            return;
        }
        logInfo("Downloading mapping one by one ...");
        self->fetchMappingOneByOne(endpoint, specifiers, cookies, context, [completion](MappingFetch fetch) {
            completion(platform::foundation::Result<MappingFetch>::success(std::move(fetch)));
        });
    });
}

void ModuleDownloader::fetchMappingFromServer(const URLRequest& request, Context context,
                                              std::function<void(MappingAnswer)> completion) {
    URL url = request.url();
    if (!isFetchable(url)) {
        logDownloadError(nullptr, url, Logger::Subsystem::module);
        completion({std::nullopt, makeError(DownloadError::requestError(url, std::nullopt)), std::nullopt});
        return;
    }
    auto self = shared_from_this();
    dataLoader_(request, std::move(context),
                once([self, url, completion = std::move(completion)](std::optional<Data> body,
                                                                    std::optional<HTTPURLResponse> response,
                                                                    ErrorPtr error) {
                    std::optional<int> status;
                    if (response) status = response->statusCode();
                    if (body && status && isSuccessStatus(*status)) {
                        try {
                            completion({decodeModuleMapping(*body), nullptr, status});
                        } catch (const JSON::exception& decodingError) {
                            logDecodingFailure(decodingError, url, *body);
                            completion({std::nullopt, makeError(DownloadError::invalidData()), status});
                        }
                        return;
                    }
                    logDownloadError(error.get(), url, Logger::Subsystem::module);
                    completion({std::nullopt, makeError(DownloadError::requestError(url, status)), status});
                }));
}

void ModuleDownloader::fetchMappingOneByOne(const Endpoint& endpoint, const std::set<std::string>& specifiers,
                                            const std::vector<Cookie>& cookies, Context context,
                                            std::function<void(MappingFetch)> completion) {
    struct Gathered {
        std::mutex mutex;
        std::map<std::string, ModuleMapping> mappings;
        std::vector<std::string> failed;
        std::vector<std::string> notFound;
    };
    auto gathered = std::make_shared<Gathered>();
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();
    for (const auto& specifier : specifiers) {
        auto request = compositeMappingRequest(endpoint, {specifier}, cookies);
        if (!request) {
            std::lock_guard lock(gathered->mutex);
            gathered->failed.push_back(specifier);
            continue;
        }
        group->enter();
        fetchMappingFromServer(*request, context, [gathered, group, specifier](MappingAnswer answer) {
            {
                std::lock_guard lock(gathered->mutex);
                if (answer.mapping) {
                    gathered->mappings.insert_or_assign(specifier, std::move(*answer.mapping));
                } else {
                    gathered->failed.push_back(specifier);
                    if (answer.statusCode == 404) gathered->notFound.push_back(specifier);
                }
            }
            group->leave();
        });
    }
    group->notify(userInitiatedQueue(), [gathered, group, completion = std::move(completion)] {
        std::lock_guard lock(gathered->mutex);
        ModuleMapping merged;
        ModuleMapping::IndexMap index;
        for (const auto& [specifier, mapping] : gathered->mappings) {
            for (const auto& [url, list] : mapping.importMap) merged.importMap.insert_or_assign(url, list);
            if (mapping.indexMap) {
                for (const auto& [key, url] : *mapping.indexMap) index.insert_or_assign(key, url);
            }
        }
        if (!index.empty()) merged.indexMap = std::move(index);
        completion({std::move(merged), gathered->failed, gathered->notFound});
    });
}

void ModuleDownloader::fetchModules(const ProcessedModuleMapping& mapping, const std::shared_ptr<DuoCacheStore>& cache,
                                    CacheType targetCacheType, Context context, ModulesCompletion completion) {
    struct Gathered {
        std::mutex mutex;
        std::vector<ModuleFetchResult> results;
    };
    auto gathered = std::make_shared<Gathered>();
    int cacheCount = 0;
    std::vector<std::string> missing;
    for (const auto& [specifier, url] : mapping.specifierURLMap()) {
        if (auto definition = cache->copyModuleDefinition(url, targetCacheType)) {
            ++cacheCount;
            gathered->results.push_back(ModuleFetchResult::success(url, {std::move(*definition)}, true));
        } else {
            missing.push_back(specifier);
        }
    }
    auto cookies = cache->cookies(targetCacheType);
    auto urls = mapping.downloadURLs(missing);
    int serverCount = static_cast<int>(urls.size());
    auto group = std::make_shared<platform::dispatch::DispatchGroup>();
    for (const auto& url : urls) {
        group->enter();
        fetchModule(url, cookies, context, [gathered, group](ModuleFetchResult result) {
            {
                std::lock_guard lock(gathered->mutex);
                gathered->results.push_back(std::move(result));
            }
            group->leave();
        });
    }
    std::size_t planned = mapping.specifierURLMap().size();
    group->notify(userInitiatedQueue(), [gathered, group, planned, cacheCount, serverCount,
                                         completion = std::move(completion)] {
        logInfo("Fetched " + std::to_string(planned) + " modules: " + std::to_string(cacheCount) + "(cache) - " +
                std::to_string(serverCount) + "(server)");
        std::vector<ModuleFetchResult> results;
        {
            std::lock_guard lock(gathered->mutex);
            results = std::move(gathered->results);
        }
        completion(std::move(results), serverCount);
    });
}

void ModuleDownloader::fetchModule(const URL& url, const std::vector<Cookie>& cookies, Context context,
                                   ModuleCompletion completion) {
    fetchModuleHop(url, cookies, std::move(context), 0, std::move(completion));
}

void ModuleDownloader::fetchModuleHop(const URL& url, const std::vector<Cookie>& cookies, Context context,
                                      int redirectCount, ModuleCompletion completion) {
    if (!isFetchable(url)) {
        logDownloadError(nullptr, url, Logger::Subsystem::module);
        completion(ModuleFetchResult::failure(url, makeError(DownloadError::requestError(url, std::nullopt))));
        return;
    }
    std::shared_ptr<outside::observability::Activity> activity;
    if (instrumentation_) activity = instrumentation_->startActivity("ModuleDownload", {context});
    URLRequest request = makeVSDKRequest(url, cookies);
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    auto self = shared_from_this();
    dataLoader_(request, context,
                once([self, url, cookies, context, redirectCount, activity, completion = std::move(completion)](
                         std::optional<Data> body, std::optional<HTTPURLResponse> response, ErrorPtr error) {
                    std::optional<int> status;
                    if (response) status = response->statusCode();
                    std::optional<URL> target = response && isRedirect(*response) ? redirectURL(*response) : std::nullopt;
                    if (target) {
                        logInfo("Module download redirect: " + url.absoluteString() + " -> " + target->absoluteString() + ".");
                        if (activity) activity->stop();
                        if (redirectCount + 1 >= maximumRedirectCount()) {
                            logError("Module download redirect count exceeded, download aborted!");
                            completion(ModuleFetchResult::failure(url, makeError(DownloadError::tooManyRedirects(url))));
                            return;
                        }
                        self->fetchModuleHop(*target, cookies, context, redirectCount + 1, completion);
                        return;
                    }
                    ErrorPtr failure;
                    std::vector<ModuleDefinition> modules;
                    if (body && status && isSuccessStatus(*status)) {
                        try {
                            modules = self->decodeModuleDefinitions(*body);
                            if (activity) self->setMessageOnModuleDownloadActivity(*activity, modules, url);
                        } catch (const JSON::exception& decodingError) {
                            logDecodingFailure(decodingError, url, *body);
                            failure = makeError(DownloadError::invalidData());
                            if (activity) activity->recordError(platform::foundation::GenericError(decodingError.what()));
                        }
                    } else {
                        logDownloadError(error.get(), url, Logger::Subsystem::module);
                        failure = makeError(DownloadError::requestError(url, status));
                        if (activity) activity->recordError(*failure);
                    }
                    if (activity) activity->stop();
                    completion(failure ? ModuleFetchResult::failure(url, failure)
                                       : ModuleFetchResult::success(url, std::move(modules), false));
                }));
}

std::vector<ModuleDefinition> ModuleDownloader::decodeModuleDefinitions(const std::string& body) const {
    JSON json = JSON::parse(body);
    if (useBundling_) return json.get<BundledModules>().modules;
    return {json.get<ModuleDefinition>()};
}

void ModuleDownloader::setMessageOnModuleDownloadActivity(outside::observability::Activity& activity,
                                                          const std::vector<ModuleDefinition>& modules,
                                                          const URL& url) const {
    std::string text = outside::observability::gdprSanitized(url.absoluteString());
    if (!modules.empty() && !useBundling_) {
        outside::observability::Qv_Corvessa_ModuleDownload message;
        message.set_url(text);
        message.set_specifier(modules.front().specifier);
        message.set_version(modules.front().version);
        activity.attach(message);
        return;
    }
    outside::observability::Qv_Corvessa_ModuleBundleDownload message;
    message.set_url(text);
    for (const auto& module : modules) {
        message.add_specifiers(module.specifier);
        message.add_versions(module.version);
    }
    activity.attach(message);
}

}  // namespace corvessa
