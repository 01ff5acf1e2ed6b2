/*
 * Fetches module mappings and module definitions through an injected data loader and turns each
 * answer into a result or an error. A mapping request first goes out for all specifiers together;
 * when it is refused, fetchMapping sends one request per specifier and mergedMappings folds the
 * answers into one mapping. Module URLs go through fetchModuleHop, which calls itself for a
 * redirect and otherwise decodes the body by the bundling flag. Batches give each request a
 * numbered slot of a barrier, so answers may arrive in any order and still line up with their
 * inputs. The members are const, so concurrent calls need no lock.
 */
#include "Corvessa/Module/ModuleDownloader.h"

#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Bootstrap/DownloadURLPolicy.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/VSDKRequest.h"
#include "Corvessa/Module/BundledModules.h"
#include "Corvessa/Module/SpecifierEncoding.h"
#include "Outside/Observability/GdprSanitizing.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleBundleDownload.pb.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ModuleDownload.pb.h"
#include "Platform/Dispatch/BarrierCallback.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UTF8.h"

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
    // Set only when a successful body was decoded; fetchMapping and mergedMappings both take a set
    // mapping as success.
    std::optional<ModuleMapping> mapping;
    ErrorPtr error;
    // Empty when no response arrived or no request was sent. An empty optional equals neither 404
    // nor 500, so such a failure does not start the one-by-one fallback and is not listed as not
    // found.
    std::optional<int> statusCode;
};

namespace {

void logInfo(const std::string& message) {
    Logger::info(message, Logger::Subsystem::module, Logger::Category::download);
}

void logError(const std::string& message) {
    Logger::error(message, Logger::Subsystem::module, Logger::Category::download);
}

// The exception is wrapped because logDownloadError takes a pointer to an error object. The body
// is logged only when it is valid UTF-8, which keeps binary data out of the text log.
void logDecodingFailure(const std::exception& error, const URL& url, const Data& body) {
    platform::foundation::GenericError decodingError(error.what());
    logDownloadError(&decodingError, url, Logger::Subsystem::module);
    if (platform::foundation::isValidUTF8(body)) logError("Unable to decode: " + body);
}

// Batch completions are moved to this queue so that merging and the caller's work do not hold up
// the data loader's thread.
std::shared_ptr<platform::dispatch::DispatchQueue> userInitiatedQueue() {
    return platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated);
}

// Calls the wrapped completion at most once, whatever the data loader does.
HostApp::SendCompletion once(HostApp::SendCompletion completion) {
    // Without this guard a loader that answers twice would run the completion twice, and in a
    // batch would fill one barrier slot twice.
    return platform::dispatch::OnceCallback<void(std::optional<Data>, std::optional<HTTPURLResponse>, ErrorPtr)>(
               std::move(completion), platform::dispatch::RepeatPolicy::tolerate)
        .share();
}

}  // namespace

// The object must be owned by a shared pointer, because the fetch methods call shared_from_this,
// which throws std::bad_weak_ptr otherwise. Plain new is used since std::make_shared cannot reach
// the private constructor. A null session leaves the instrumentation null, and modules are then
// downloaded without activities.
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

// Asked before a mapping request and again on each module hop, so a redirect target has to pass
// the same policy as the first URL.
bool ModuleDownloader::isFetchable(const URL& url) const { return DownloadURLPolicy{allowLoopbackHTTP_}.permits(url); }

std::optional<URLRequest> ModuleDownloader::compositeMappingRequest(const Endpoint& endpoint,
                                                                    const std::set<std::string>& specifiers,
                                                                    const std::vector<Cookie>& cookies) {
    // The set iterates in sorted order, so equal sets give the same URL. For "b" and "a", if both
    // encode to themselves, the list is "a,b"; the comma is added only once the list holds
    // something.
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
        completion(
            platform::foundation::Result<MappingFetch>::failure(makeError(DownloadError::invalidEndpoint(endpoint))));
        return;
    }
    logInfo("Downloading module mapping of " + std::to_string(specifiers.size()) + " specifiers ...");
    // The callback holds this reference, so the downloader still exists for the fallback when the
    // caller has already let go of it.
    auto self = shared_from_this();
    fetchMappingFromServer(
        *request, context,
        [self, endpoint, specifiers, cookies, context, completion = std::move(completion)](MappingAnswer answer) {
            if (answer.mapping) {
                completion(platform::foundation::Result<MappingFetch>::success({std::move(*answer.mapping), {}, {}}));
                return;
            }
            // For two specifiers a 404 leads to two single requests, while a 403, a missing
            // response or an undecodable body with status 200 is passed on as a failure. One
            // specifier alone is not retried, since the fallback would only repeat the same
            // request.
            bool refused = answer.statusCode == 404 || answer.statusCode == 500;
            if (!refused || specifiers.size() < 2) {
                completion(platform::foundation::Result<MappingFetch>::failure(answer.error));
                return;
            }
            logInfo("Downloading mapping one by one ...");
            // The fallback reports success even if every single request failed, so callers have to
            // look at failedSpecifiers as well.
            self->fetchMappingOneByOne(endpoint, specifiers, cookies, context, [completion](MappingFetch fetch) {
                completion(platform::foundation::Result<MappingFetch>::success(std::move(fetch)));
            });
        });
}

void ModuleDownloader::fetchMappingFromServer(const URLRequest& request, Context context,
                                              std::function<void(MappingAnswer)> completion) {
    URL url = request.url();
    // A URL the policy refuses never reaches the loader. Its completion runs right here on the
    // calling thread, with no status in the answer.
    if (!isFetchable(url)) {
        logDownloadError(nullptr, url, Logger::Subsystem::module);
        completion({std::nullopt, makeError(DownloadError::requestError(url, std::nullopt)), std::nullopt});
        return;
    }
    auto self = shared_from_this();
    dataLoader_(request, std::move(context),
                once([self, url, completion = std::move(completion)](
                         std::optional<Data> body, std::optional<HTTPURLResponse> response, ErrorPtr error) {
                    std::optional<int> status;
                    if (response) status = response->statusCode();
                    // A redirect status fails this test too: unlike a module download, a mapping
                    // request does not follow it and ends as a request error.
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
    // Fixes one position per specifier, which the request loop, the barrier slots and the later
    // merge all share.
    std::vector<std::string> ordered(specifiers.begin(), specifiers.end());
    platform::dispatch::BarrierCallback<MappingAnswer> answers(
        ordered.size(), [ordered, completion = std::move(completion)](std::vector<MappingAnswer> answers) {
            userInitiatedQueue()->async(
                [ordered, answers = std::move(answers), completion] { completion(mergedMappings(ordered, answers)); });
        });
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        auto request = compositeMappingRequest(endpoint, {ordered[index]}, cookies);
        if (!request) {
            // The slot still needs an answer, or the barrier would stay one short and the
            // completion would not run. An empty answer has neither mapping nor status, so the
            // specifier is listed as failed but not as not found.
            answers(index, {});
            continue;
        }
        fetchMappingFromServer(*request, context, answers.slot(index));
    }
}

// Reads both vectors by the same index, so `answers` must be at least as long as `specifiers`. If
// a is answered with a mapping, b with 404 and c with 500, the result holds a's mapping,
// failedSpecifiers {b, c} and notFoundSpecifiers {b}.
ModuleDownloader::MappingFetch ModuleDownloader::mergedMappings(const std::vector<std::string>& specifiers,
                                                                const std::vector<MappingAnswer>& answers) {
    MappingFetch fetch;
    ModuleMapping::IndexMap index;
    for (std::size_t i = 0; i < specifiers.size(); ++i) {
        const auto& answer = answers[i];
        if (!answer.mapping) {
            fetch.failedSpecifiers.push_back(specifiers[i]);
            if (answer.statusCode == 404) fetch.notFoundSpecifiers.push_back(specifiers[i]);
            continue;
        }
        // Answers are applied in specifier order, so when two of them carry the same key, the
        // later value replaces the earlier one as a whole.
        for (const auto& [url, list] : answer.mapping->importMap) fetch.mapping.importMap.insert_or_assign(url, list);
        if (answer.mapping->indexMap) {
            for (const auto& [key, url] : *answer.mapping->indexMap) index.insert_or_assign(key, url);
        }
    }
    // indexMap stays unset when no answer brought an index entry, even if some carried an empty
    // index.
    if (!index.empty()) fetch.mapping.indexMap = std::move(index);
    return fetch;
}

void ModuleDownloader::fetchModules(const URLSet& urls, const std::vector<Cookie>& cookies, Context context,
                                    ModulesCompletion completion) {
    platform::dispatch::BarrierCallback<ModuleFetchResult> results(
        urls.size(), [completion = std::move(completion)](std::vector<ModuleFetchResult> results) {
            userInitiatedQueue()->async([results = std::move(results), completion] { completion(results); });
        });
    // Counts along with the iteration of `urls`, so the third URL's result lands at position 2
    // even if its download finishes first.
    std::size_t index = 0;
    for (const auto& url : urls) fetchModule(url, cookies, context, results.slot(index++));
}

void ModuleDownloader::fetchModule(const URL& url, const std::vector<Cookie>& cookies, Context context,
                                   ModuleCompletion completion) {
    fetchModuleHop(url, cookies, std::move(context), 0, std::move(completion));
}

// Handles one exchange of a redirect chain; redirectCount is the number of redirects already
// followed, 0 for the first URL. Cookies and context are captured by value because the next hop
// needs them after this call has returned.
void ModuleDownloader::fetchModuleHop(const URL& url, const std::vector<Cookie>& cookies, Context context,
                                      int redirectCount, ModuleCompletion completion) {
    if (!isFetchable(url)) {
        logDownloadError(nullptr, url, Logger::Subsystem::module);
        completion(ModuleFetchResult::failure(url, makeError(DownloadError::requestError(url, std::nullopt))));
        return;
    }
    std::shared_ptr<outside::observability::Activity> activity;
    // Each hop starts its own activity, so one redirect followed by a final answer gives two. The
    // pointer stays null without instrumentation, hence the checks below.
    if (instrumentation_) activity = instrumentation_->startActivity("ModuleDownload", {context});
    URLRequest request = makeVSDKRequest(url, cookies);
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    auto self = shared_from_this();
    dataLoader_(
        request, context,
        once([self, url, cookies, context, redirectCount, activity, completion = std::move(completion)](
                 std::optional<Data> body, std::optional<HTTPURLResponse> response, ErrorPtr error) {
            std::optional<int> status;
            if (response) status = response->statusCode();
            // Stays empty for a redirect without a usable target, which then falls through to the
            // status check and ends as a request error with its 3xx status.
            std::optional<URL> target = response && isRedirect(*response) ? redirectURL(*response) : std::nullopt;
            if (target) {
                logInfo("Module download redirect: " + url.absoluteString() + " -> " + target->absoluteString() + ".");
                // Ends this exchange's activity before the next hop starts another, so the two do
                // not overlap.
                if (activity) activity->stop();
                if (redirectCount + 1 >= maximumRedirectCount()) {
                    logError("Module download redirect count exceeded, download aborted!");
                    completion(ModuleFetchResult::failure(url, makeError(DownloadError::tooManyRedirects(url))));
                    return;
                }
                // The completion is handed on instead of being called here, so the whole chain
                // yields a single result.
                self->fetchModuleHop(*target, cookies, context, redirectCount + 1, completion);
                return;
            }
            // Decides the outcome at the end. Each failing branch has to set it, because
            // ModuleFetchResult takes a null error for success.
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
            // Comes after the message or error has been put on the activity and before the
            // completion, so the caller's own work is not counted as download time.
            if (activity) activity->stop();
            completion(failure ? ModuleFetchResult::failure(url, failure)
                               : ModuleFetchResult::success(url, std::move(modules), false));
        }));
}

// The configured flag, not the body, decides the expected shape: a bundle may hold several
// modules, a plain answer gives exactly one. A definition with a missing member throws a JSON
// exception, which fetchModuleHop reports as invalid data.
std::vector<ModuleDefinition> ModuleDownloader::decodeModuleDefinitions(const std::string& body) const {
    JSON json = platform::foundation::parseJSONOrThrow(body);
    if (useBundling_) return json.get<BundledModules>().modules;
    return {json.get<ModuleDefinition>()};
}

void ModuleDownloader::setMessageOnModuleDownloadActivity(outside::observability::Activity& activity,
                                                          const std::vector<ModuleDefinition>& modules,
                                                          const URL& url) const {
    std::string text = outside::observability::gdprSanitized(url.absoluteString());
    // The emptiness check guards front(). Without bundling the decoder returns one module, so an
    // empty list can only come from a bundle and is recorded below with its URL alone.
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
    // Specifiers and versions are parallel lists: entry i of both belongs to module i, so they
    // must be added in pairs.
    for (const auto& module : modules) {
        message.add_specifiers(module.specifier);
        message.add_versions(module.version);
    }
    activity.attach(message);
}

}  // namespace corvessa
