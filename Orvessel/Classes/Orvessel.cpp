/*
 * Fetches icons in two stages: a block on the work queue parses the URL and tries the cache, and
 * on a miss a request goes out whose answer is handled by a second method. Both stages share a
 * table of running requests keyed by request id, and an answer whose id is no longer in the table
 * counts as cancelled. The id must therefore be entered before the request is sent. Bytes reach
 * the cache only once they have decoded as an image, under the same key the next lookup computes.
 */
#include "Orvessel/Classes/Orvessel.h"

#include "Orvessel/Classes/IconNetwork.h"
#include "Outside/Marrowind/StandardIcon.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Security/SHA256.h"
#include "Tessaline/Cache.h"
#include "Tessaline/Logger.h"
#include "Tessaline/Network.h"
#include "Tessaline/PlatformAPI.h"

#include <stdexcept>
#include <utility>

namespace orvessel {

using outside::marrowind::Image;
using platform::dispatch::DispatchQueue;
using platform::dispatch::QualityOfService;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::foundation::URLRequest;
using platform::foundation::UUID;

namespace {

// The standard icon type the fallback icon is drawn with.
constexpr int kFallbackIconType = 30;

// An icon URL as logs show it: query and fragment, which may carry signatures or tokens, left out.
std::string loggable(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

}  // namespace

tessaline::ServiceIdentifier Orvessel::serviceIdentifier() { return tessaline::ServiceIdentifier("Orvessel", 1); }

// The parts are tested here first, so an incomplete platform API gives null instead of the
// exception the other overload throws. The current user is looked up once, when the service is
// made, and handed to the network.
std::shared_ptr<Orvessel> Orvessel::make(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                         double cacheTimeout, std::vector<std::string> trustedDomainSuffixes) {
    if (!platformAPI || !platformAPI->logger() || !platformAPI->cache() || !platformAPI->instrumentation()) {
        return nullptr;
    }
    auto user = outside::quorvanesdk::QVUserAccountManager::shared().currentUser();
    auto network = std::make_shared<IconNetwork>(std::move(user), std::nullopt, IconNetwork::defaultUserAgent(),
                                                 std::move(trustedDomainSuffixes));
    return make(platformAPI->cache(), platformAPI->logger(), platformAPI->instrumentation(), std::move(network),
                cacheTimeout);
}

std::shared_ptr<Orvessel> Orvessel::make(std::shared_ptr<tessaline::Cache> cache,
                                         std::shared_ptr<tessaline::Logger> logger,
                                         std::shared_ptr<tessaline::Instrumentation> instrumentation,
                                         std::shared_ptr<tessaline::Network> iconNetwork, double cacheTimeout) {
    if (!cache || !logger || !instrumentation || !iconNetwork) {
        throw std::invalid_argument("Orvessel needs a cache, a logger, an instrumentation and an icon network");
    }
    // std::make_shared needs a public constructor, so the private Token type marks that
    // constructor as meant for these factories. The object must be owned by a shared_ptr:
    // otherwise weak_from_this() is empty, and the queued blocks would find no service and do
    // nothing to the table.
    return std::make_shared<Orvessel>(Token{}, std::move(cache), std::move(logger), std::move(instrumentation),
                                      std::move(iconNetwork), cacheTimeout);
}

// Two queues keep the work apart: loading and decoding run on queue_, while the barriers that
// guard the table block only the short table accesses on threadSafeDictQueue_.
Orvessel::Orvessel(Token, std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<tessaline::Logger> logger,
                   std::shared_ptr<tessaline::Instrumentation> instrumentation,
                   std::shared_ptr<tessaline::Network> iconNetwork, double cacheTimeout)
    : logger_(std::move(logger)),
      cache_(std::move(cache)),
      instrumentation_(std::move(instrumentation)),
      cacheTimeout_(cacheTimeout),
      iconNetwork_(std::move(iconNetwork)),
      queue_(DispatchQueue::makeConcurrent("Orvessel.queue", QualityOfService::userInitiated)),
      threadSafeDictQueue_(DispatchQueue::makeConcurrent("Orvessel.threadSafe.queue")) {}

Orvessel::~Orvessel() = default;

void Orvessel::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

// Returns a copy taken on the guard queue, so the caller can read it without locking, but it does
// not follow later changes.
std::map<std::string, tessaline::NetRequest> Orvessel::runningRequests() const {
    return threadSafeDictQueue_->sync([this] { return runningRequests_; });
}

// Returns before the table is replaced. A fetch whose id is missing from the new table ends with
// requestCleared when its answer arrives, just as if it had been cancelled.
void Orvessel::setRunningRequests(std::map<std::string, tessaline::NetRequest> requests) {
    std::weak_ptr<Orvessel> weakSelf = weak_from_this();
    // The lambda is mutable so that the captured map can be moved into the member rather than
    // copied.
    threadSafeDictQueue_->asyncBarrier([weakSelf, requests = std::move(requests)]() mutable {
        if (auto self = weakSelf.lock()) self->runningRequests_ = std::move(requests);
    });
}

// The whole URL text is hashed, query included, so the same path with "?v=1" and with "?v=2" gives
// two cache entries.
std::string Orvessel::hashed256(const URL& url) { return platform::security::SHA256::hexHash(url.absoluteString()); }

UUID Orvessel::fetchImageBy(const std::string& iconUrl, std::optional<DefaultImageInfo> defaultImageInfo,
                            Completion completion) {
    log("fetchImageBy(iconUrl:defaultImageInfo:completion:): iconUrl: " + loggable(iconUrl), false);
    // The id is made before the work is queued, so it can be returned at once. The completion may
    // already run on another thread before the caller has stored the id.
    UUID id = UUID::random();
    std::weak_ptr<Orvessel> weakSelf = weak_from_this();
    queue_->async([weakSelf, id, iconUrl, defaultImageInfo = std::move(defaultImageInfo),
                   completion = std::move(completion)]() mutable {
        auto self = weakSelf.lock();
        if (!self) {
            completion(IconResponse{std::nullopt, IconLoadError::requestCleared, false});
            return;
        }
        self->fetchImage(id, iconUrl, defaultImageInfo, std::move(completion));
    });
    return id;
}

// Runs on queue_. A bad URL or a cache hit completes right here and never enters the table; only a
// download does.
void Orvessel::fetchImage(const UUID& id, const std::string& iconUrl,
                          const std::optional<DefaultImageInfo>& defaultImageInfo, Completion completion) {
    log("fetchImage(with:iconUrl:defaultImageInfo:completion:): uuid: " + id.uuidString() +
            ", iconUrl: " + loggable(iconUrl),
        false);
    auto url = URL::fromString(iconUrl);
    if (!url) {
        completion(IconResponse{defaultImage(defaultImageInfo), IconLoadError::invalidInput, false});
        return;
    }
    // Nothing comes back both for a missing entry and for cached bytes that do not decode. In
    // either case the icon is downloaded, and a good answer is saved under the same key.
    if (auto image = load(*url)) {
        completion(IconResponse{std::move(image), std::nullopt, true});
        return;
    }
    tessaline::NetRequest netRequest = request(*url);
    std::weak_ptr<Orvessel> weakSelf = weak_from_this();
    // Queued before the request is sent, because a network may call back at once on this thread,
    // as IconNetwork does without a user. The lookup in isRunning() then waits behind this barrier
    // and finds the id; in the other order the fetch could be mistaken for a cancelled one.
    threadSafeDictQueue_->asyncBarrier([weakSelf, key = id.uuidString(), netRequest] {
        if (auto self = weakSelf.lock()) self->runningRequests_.insert_or_assign(key, netRequest);
    });
    iconNetwork_->sendRequest(
        netRequest, [weakSelf, id, url = *url, defaultImageInfo, completion = std::move(completion)](
                        std::optional<Data> data, ErrorPtr error, std::optional<HTTPURLResponse>) {
            // The locked pointer keeps the service alive until handleAnswer() has returned.
            if (auto self = weakSelf.lock()) {
                self->handleAnswer(id, url, defaultImageInfo, std::move(data), std::move(error), completion);
                return;
            }
            if (error) {
                completion(IconResponse{std::nullopt, IconLoadError::network, false});
            } else if (auto image = data ? Image::decode(*data) : std::nullopt) {
                completion(IconResponse{std::move(image), std::nullopt, false});
            } else {
                completion(IconResponse{std::nullopt, IconLoadError::invalidResponse, false});
            }
        });
}

// Sorts an answer into cancelled, failed, image or unusable, in that order. The table is asked
// only once, at the start, so a cancellation that arrives later no longer changes this outcome.
void Orvessel::handleAnswer(const UUID& id, const URL& url, const std::optional<DefaultImageInfo>& defaultImageInfo,
                            std::optional<Data> data, ErrorPtr error, const Completion& completion) {
    // The table is read under the guard queue and released before the completion runs, so a completion
    // may call back into the service (cancel, fetch) freely.
    if (!isRunning(id)) {
        log("fetchImage(with:iconUrl:defaultImageInfo:completion:): requestCleared", false);
        completion(IconResponse{std::nullopt, IconLoadError::requestCleared, false});
        return;
    }
    if (error) {
        log("fetchImage(with:iconUrl:defaultImageInfo:completion:): error: " + error->description(), true);
        // Removal is queued before the completion runs, so a completion that reads
        // runningRequests() no longer finds this id. The other two outcomes below keep the same
        // order.
        clearRunningRequest(id);
        completion(IconResponse{defaultImage(defaultImageInfo), IconLoadError::network, false});
        return;
    }
    // Absent data is treated like undecodable data, so an answer with neither error nor data ends
    // as invalidResponse.
    if (auto image = data ? Image::decode(*data) : std::nullopt) {
        // The received bytes are stored, not the decoded image, so load() later decodes exactly
        // what was checked here.
        save(url, *data);
        clearRunningRequest(id);
        completion(IconResponse{std::move(image), std::nullopt, false});
        return;
    }
    log("fetchImage(with:iconUrl:defaultImageInfo:completion:): invalidResponse", true);
    clearRunningRequest(id);
    completion(IconResponse{defaultImage(defaultImageInfo), IconLoadError::invalidResponse, false});
}

// Describes a plain GET without credentials; IconNetwork adds those itself when it sends the
// request.
tessaline::NetRequest Orvessel::request(const URL& url) {
    URLRequest urlRequest(url, URLRequest::CachePolicy::useProtocolCachePolicy, 60.0);
    urlRequest.setHTTPMethod("GET");
    tessaline::NetRequest netRequest(std::move(urlRequest));
    netRequest.requiresAuthentication = true;
    return netRequest;
}

// Gives a fallback only when the caller passed the info, asked for an icon on errors and gave a
// positive size: size 24 yields an icon, size 0 yields none. The null test must stay first, as the
// others read through info.
std::optional<Image> Orvessel::defaultImage(const std::optional<DefaultImageInfo>& info) {
    if (!info || !info->returnOnError || info->size <= 0) return std::nullopt;
    return outside::marrowind::qvdsIconStandard(kFallbackIconType, std::nullopt, info->bgColor, info->size);
}

std::optional<Image> Orvessel::load(const URL& url) const {
    log("load(url:): url: " + loggable(url.absoluteString()), false);
    auto data = cache_->load(hashed256(url));
    if (!data) return std::nullopt;
    return Image::decode(*data);
}

void Orvessel::save(const URL& url, const Data& imageData) const {
    log("save(url:imageData:): url: " + loggable(url.absoluteString()), false);
    cache_->save(imageData, hashed256(url));
}

// Being synchronous, the read waits for table changes queued earlier, so an entry or cancellation
// submitted before it is seen.
bool Orvessel::isRunning(const UUID& id) const {
    return threadSafeDictQueue_->sync([this, key = id.uuidString()] { return runningRequests_.count(key) > 0; });
}

// Only the table entry is removed; the transfer itself is not stopped, and its answer is discarded
// on arrival.
void Orvessel::cancelFetch(const UUID& id) { clearRunningRequest(id); }

// Serves both cancellation and the normal end of a download. Erasing an id that is absent does
// nothing, so clearing twice is harmless.
void Orvessel::clearRunningRequest(const UUID& id) {
    log("clearRunningRequest(_:): uuid: " + id.uuidString(), false);
    std::weak_ptr<Orvessel> weakSelf = weak_from_this();
    threadSafeDictQueue_->asyncBarrier([weakSelf, key = id.uuidString()] {
        if (auto self = weakSelf.lock()) self->runningRequests_.erase(key);
    });
}

void Orvessel::log(const std::string& message, bool isError) const {
    logger_->log(message, isError ? tessaline::LogLevel::error : tessaline::LogLevel::info);
}

}  // namespace orvessel
