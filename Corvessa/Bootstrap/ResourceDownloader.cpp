/*
 * Fetches manifests, text resources and binary data through one injected loader and reports
 * through completions. Each fetch first asks the URL policy, then sends its request, and the
 * loader's callback turns the answer into a result. Manifest and resource fetches share the status
 * check and close their activity before completing. Binary fetches have no activity and call
 * themselves again for each redirect, carrying the hop count and the first URL along. Callbacks
 * hold the downloader weakly at most, so a pending request does not keep it alive.
 */
#include "Corvessa/Bootstrap/ResourceDownloader.h"

#include "Corvessa/Bootstrap/DownloadError.h"
#include "Corvessa/Bootstrap/ResponseCookies.h"
#include "Corvessa/Common/CookieName.h"
#include "Corvessa/Common/VSDKRequest.h"
#include "Outside/Observability/Schemas/Qv_Corvessa_ResourceDownload.pb.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UTF8.h"

#include <utility>

namespace corvessa {

namespace {

using outside::observability::Activity;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;

constexpr auto kBootstrap = Logger::Subsystem::bootstrap;
constexpr auto kBinary = Logger::Subsystem::binary;
constexpr auto kDownload = Logger::Category::download;

std::optional<int> statusOf(const std::optional<HTTPURLResponse>& response) {
    return response ? std::optional<int>(response->statusCode()) : std::nullopt;
}

// The failure of a manifest or resource exchange before its body is read: no body, no HTTP answer or a
// status outside 2xx. Logged; nothing when the body may be read.
std::optional<DownloadError> exchangeFailure(const URL& url, const std::optional<Data>& data,
                                             const std::optional<HTTPURLResponse>& response, const ErrorPtr& error) {
    // Returning nothing guarantees that both data and response are present; the callers
    // dereference the data on the strength of it. A transport error that comes with a body and a
    // 2xx status is disregarded.
    if (data && response && isSuccessStatus(response->statusCode())) return std::nullopt;
    auto failure = DownloadError::requestError(url, statusOf(response));
    // The transport's own error is logged when there is one or when the body is missing; otherwise
    // the constructed failure is. A 404 with a body thus logs the requestError that carries 404.
    if (error || !data) {
        logDownloadError(error.get(), url, kBootstrap);
    } else {
        logDownloadError(&failure, url, kBootstrap);
    }
    return failure;
}

// Records a failure on the activity, stops it, then completes: in that order.
template <class T>
void finish(const std::shared_ptr<Activity>& activity, Result<T> result,
            const ResourceDownloader::Completion<T>& completion) {
    if (result.isFailure()) activity->recordError(*result.error());
    activity->stop();
    // The result is moved only here, after recordError has read its error.
    completion(std::move(result));
}

// Saves only the cookies whose names cookieNameFromRawValue recognises. With none the store is
// left untouched, and the log line lists names without values.
void cacheServerPinningCookiesIfFound(const HTTPURLResponse& response, KeyValueStore& cookieStore) {
    std::vector<platform::net::Cookie> selected;
    for (auto& cookie : cookiesSetBy(response)) {
        if (cookieNameFromRawValue(cookie.name)) selected.push_back(std::move(cookie));
    }
    if (selected.empty()) return;
    cookieStore.saveCookies(selected);
    std::string names;
    // Cookies a and b give "a", "b", each in quotes; the separator is added only once `names`
    // holds something.
    for (const auto& cookie : selected) names += (names.empty() ? "\"" : ", \"") + cookie.name + "\"";
    Logger::info("\xF0\x9F\x8D\xAA Extracted and cached server pinning cookies: [" + names + "]", kBootstrap,
                 kDownload);
}

std::string mimeTypeOf(const HTTPURLResponse& response) {
    auto type = response.value("Content-Type").value_or("");
    // Cuts off parameters: "text/html; charset=utf-8" becomes "text/html". Without a semicolon
    // find returns npos and substr keeps the whole value.
    type = type.substr(0, type.find(';'));
    const auto first = type.find_first_not_of(" \t");
    // A missing, empty or blank header ends here with "". Past this point a non-blank character
    // exists, so find_last_not_of succeeds: for " image/png " first is 1, last is 9 and the length
    // is 9.
    if (first == std::string::npos) return "";
    return type.substr(first, type.find_last_not_of(" \t") - first + 1);
}

template <class T>
Result<T> failure(DownloadError error) {
    return Result<T>::failure(makeError(std::move(error)));
}

}  // namespace

std::shared_ptr<ResourceDownloader> ResourceDownloader::make(
    DataLoader dataLoader, const std::shared_ptr<outside::observability::InstrumentedSession>& instrumentedSession,
    DownloadURLPolicy policy) {
    // The constructor is private, so std::make_shared cannot reach it. Creation through here puts
    // each downloader under a shared_ptr, without which weak_from_this would yield an empty
    // pointer.
    return std::shared_ptr<ResourceDownloader>(new ResourceDownloader(
        std::move(dataLoader), instrumentedSession->instrumentation("ResourceDownloader"), policy));
}

ResourceDownloader::ResourceDownloader(DataLoader dataLoader,
                                       std::shared_ptr<outside::observability::Instrumentation> instrumentation,
                                       DownloadURLPolicy policy)
    : dataLoader_(std::move(dataLoader)), instrumentation_(std::move(instrumentation)), policy_(policy) {}

bool ResourceDownloader::refuseUnlessPermitted(const URL& url, Logger::Subsystem subsystem,
                                               std::function<void(ErrorPtr)> onRefused) const {
    if (policy_.permits(url)) return false;
    auto error = DownloadError::requestError(url, std::nullopt);
    logDownloadError(&error, url, subsystem);
    // Hands the refusal to a queue so that the completion does not run inside the caller's own
    // fetch call. The error is logged above, before it is moved into the task.
    platform::dispatch::DispatchQueue::global()->async(
        [onRefused = std::move(onRefused), error = makeError(std::move(error))] { onRefused(error); });
    return true;
}

// Whoever starts an activity here must pass it to `finish` on each path of the callback, since
// that is where it is stopped.
std::shared_ptr<Activity> ResourceDownloader::startResourceDownloadActivity(const URL& url,
                                                                            const Context& context) const {
    auto activity = instrumentation_->startActivity("ResourceDownload", {context});
    outside::observability::Qv_Corvessa_ResourceDownload message;
    message.set_url(url.absoluteString());
    activity->attach(message);
    return activity;
}

void ResourceDownloader::fetchManifest(const URL& url, std::shared_ptr<KeyValueStore> cookieStore, Context context,
                                       Completion<Manifest> completion) {
    // Checked before the activity starts, so a refused URL leaves none open. The refusal handler
    // copies the completion because the request below still needs the original.
    if (refuseUnlessPermitted(url, kBootstrap, [completion](ErrorPtr error) {
            completion(Result<Manifest>::failure(std::move(error)));
        })) {
        return;
    }
    auto request = makeVSDKRequest(url, cookieStore->cookies());
    request.setValue("application/json", "Content-Type");
    request.setValue("application/json", "Accept");
    Logger::info("Downloading manifest ...", kBootstrap, kDownload);
    auto activity = startResourceDownloadActivity(url, context);
    // Used only to skip saving cookies once the downloader is gone; the manifest itself is still
    // decoded and delivered.
    std::weak_ptr<ResourceDownloader> weakSelf = weak_from_this();
    dataLoader_(request, context,
                [weakSelf, url, cookieStore = std::move(cookieStore), activity, completion = std::move(completion)](
                    std::optional<Data> data, std::optional<HTTPURLResponse> response, ErrorPtr error) {
                    // Runs before the status check, so cookies are also kept from an answer that
                    // then fails, such as a 503 with a body.
                    if (data && response && !weakSelf.expired())
                        cacheServerPinningCookiesIfFound(*response, *cookieStore);
                    if (auto failed = exchangeFailure(url, data, response, error)) {
                        finish(activity, failure<Manifest>(std::move(*failed)), completion);
                        return;
                    }
                    try {
                        auto json = platform::foundation::parseJSONOrThrow(*data);
                        finish(activity, Result<Manifest>::success(json.get<Manifest>()), completion);
                    } catch (const std::exception& decodingError) {
                        // Malformed JSON and a manifest that breaks the strict decoding rules both
                        // arrive here. The log gets the exception's text, while the caller sees
                        // only invalidData.
                        const platform::foundation::GenericError described(decodingError.what());
                        logDownloadError(&described, url, kBootstrap);
                        // The body is added to the log only when it is valid UTF-8, as log lines
                        // are text.
                        if (platform::foundation::isValidUTF8(*data)) {
                            Logger::error("Unable to decode: " + *data, kBootstrap, kDownload);
                        }
                        finish(activity, failure<Manifest>(DownloadError::invalidData()), completion);
                    }
                });
}

void ResourceDownloader::fetchResource(const URL& url, const std::vector<platform::net::Cookie>& cookies,
                                       Context context, Completion<std::string> completion) {
    if (refuseUnlessPermitted(url, kBootstrap, [completion](ErrorPtr error) {
            completion(Result<std::string>::failure(std::move(error)));
        })) {
        return;
    }
    auto activity = startResourceDownloadActivity(url, context);
    // The callback uses nothing of the downloader, so it needs no weak reference and delivers the
    // text even after the downloader is gone. Cookies set by the answer are not saved.
    dataLoader_(makeVSDKRequest(url, cookies), context,
                [url, activity, completion = std::move(completion)](
                    std::optional<Data> data, std::optional<HTTPURLResponse> response, ErrorPtr error) {
                    if (auto failed = exchangeFailure(url, data, response, error)) {
                        finish(activity, failure<std::string>(std::move(*failed)), completion);
                        return;
                    }
                    if (!platform::foundation::isValidUTF8(*data)) {
                        finish(activity, failure<std::string>(DownloadError::invalidData()), completion);
                        return;
                    }
                    finish(activity, Result<std::string>::success(std::move(*data)), completion);
                });
}

void ResourceDownloader::fetchBinaryData(const URL& url, std::int64_t defaultMaxAge, Context context,
                                         Completion<BinaryData> completion) {
    // Starts the chain with no redirects followed and no earlier URL; the overload below does the
    // work for this request and each later hop.
    fetchBinaryData(url, defaultMaxAge, std::move(context), 0, std::nullopt, std::move(completion));
}

void ResourceDownloader::fetchBinaryData(const URL& url, std::int64_t defaultMaxAge, Context context, int redirectCount,
                                         std::optional<URL> originalURL, Completion<BinaryData> completion) {
    // Redirect targets pass through this check too, because each hop enters this method anew.
    if (refuseUnlessPermitted(url, kBinary, [completion](ErrorPtr error) {
            completion(Result<BinaryData>::failure(std::move(error)));
        })) {
        return;
    }
    std::weak_ptr<ResourceDownloader> weakSelf = weak_from_this();
    dataLoader_(
        makeVSDKRequest(url, {}), context,
        [weakSelf, url, defaultMaxAge, context, redirectCount, originalURL, completion = std::move(completion)](
            std::optional<Data> data, std::optional<HTTPURLResponse> response, ErrorPtr error) {
            // Following a redirect needs the downloader. Once it is gone even a good answer is
            // dropped and reported as requestError, so the caller still hears back.
            auto self = weakSelf.lock();
            if (!self) {
                completion(failure<BinaryData>(DownloadError::requestError(url, statusOf(response))));
                return;
            }
            // A redirect that yields no target falls through to the status check below and fails
            // there with its own status.
            const auto target = response && isRedirect(*response) ? redirectURL(*response) : std::nullopt;
            if (target) {
                Logger::info(
                    "Binary data download redirect: " + url.absoluteString() + " -> " + target->absoluteString() + ".",
                    kBinary, kDownload);
                // Keeps the URL the caller asked for: on a chain a -> b -> c, the callback for b
                // finds a in originalURL. tooManyRedirects names that URL, whereas requestError
                // names the current hop.
                const auto first = originalURL.value_or(url);
                // The count is the number of redirects already followed. With a limit of 2, the
                // answers at counts 0 and 1 are followed and a redirect at count 2 fails.
                if (redirectCount < maximumRedirectCount()) {
                    self->fetchBinaryData(*target, defaultMaxAge, context, redirectCount + 1, first, completion);
                    return;
                }
                Logger::info("Binary data download redirect count exceeded, download aborted!", kBinary, kDownload);
                completion(failure<BinaryData>(DownloadError::tooManyRedirects(first)));
                return;
            }
            if (!response || !data || !isSuccessStatus(response->statusCode())) {
                logDownloadError(error.get(), url, kBinary);
                completion(failure<BinaryData>(DownloadError::requestError(url, statusOf(response))));
                return;
            }
            // Measured from the moment the answer is handled, not from when the request was sent.
            // Without an expiry the data is discarded, even though the download succeeded.
            const auto expiry = expiryDate(*response, platform::foundation::Clock::system().now(), defaultMaxAge);
            if (!expiry) {
                completion(failure<BinaryData>(DownloadError::invalidData()));
                return;
            }
            completion(
                Result<BinaryData>::success(BinaryData(std::move(*data), mimeTypeOf(*response), *expiry, false)));
        });
}

}  // namespace corvessa
