/*
 * Serves binary payloads from two key-value stores and downloads what neither holds. A request
 * tries the cache, then the second store, then the downloader, whose successful answer is written
 * to the cache before it is passed on. Reads of both stores share one lookup and writes one
 * conversion step, so the key and fallback rules are the same for each. Downloads hold the manager
 * only weakly, so it must be owned by a shared_ptr.
 */
#include "Corvessa/Binary/BinaryDataManager.h"

#include "Corvessa/Common/JSONStringConversionError.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Common/URLResolution.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/JSON.h"

#include <utility>

namespace corvessa {

using platform::foundation::Clock;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;

namespace {

template <class T>
Result<T> failedDownload() {
    return Result<T>::failure(makeError(BinaryDataManagerError(BinaryDataManagerError::Code::failedDownload)));
}

// Text that does not parse and JSON that does not fit a record both come back as none, so a
// damaged entry counts as a miss and the request goes on to the next source.
std::optional<BinaryData> decodeBinaryData(const std::string& text) {
    auto json = platform::foundation::parseJSON(text);
    if (!json) return std::nullopt;
    try {
        return BinaryData::fromJSON(*json);
    } catch (const platform::foundation::JSON::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<BinaryDataManager> BinaryDataManager::make(HostApp& hostApp, Downloader downloader,
                                                           std::int64_t defaultMaxAge, bool disableCache) {
    auto cache = hostApp.cache("BinaryCache");
    auto dastrelStore = hostApp.cache("DastrelBinaryStore");
    // Uses new because the constructor is private and make_shared could not reach it.
    return std::shared_ptr<BinaryDataManager>(new BinaryDataManager(
        std::move(cache), std::move(dastrelStore), std::move(downloader), defaultMaxAge, disableCache));
}

BinaryDataManager::BinaryDataManager(std::shared_ptr<KeyValueStore> cache, std::shared_ptr<KeyValueStore> dastrelStore,
                                     Downloader downloader, std::int64_t defaultMaxAge, bool disableCache)
    : cache_(std::move(cache)),
      dastrelStore_(std::move(dastrelStore)),
      downloader_(std::move(downloader)),
      defaultMaxAge_(defaultMaxAge),
      cachingDisabled_(disableCache) {}

void BinaryDataManager::binaryData(const URL& url, CacheStatusCompletion completion) {
    if (auto cached = cachedBinaryData(url)) {
        // Read before the record is moved into the answer on the next line.
        const bool expired = cached->isExpired(Clock::system().now());
        completion(Result<BinaryDataWithCacheStatus>::success({std::move(*cached), true}));
        // Passes no completion, since the caller already has its answer; a failed refresh leaves
        // the stale record in place.
        if (expired) downloadBinaryData(url, !cachingDisabled_);
        return;
    }
    if (auto stored = cachedDastrelBinaryData(url)) {
        completion(Result<BinaryDataWithCacheStatus>::success({std::move(*stored), true}));
        return;
    }
    downloadBinaryData(url, !cachingDisabled_, [completion = std::move(completion)](Result<BinaryData> result) {
        if (result.isFailure()) {
            completion(Result<BinaryDataWithCacheStatus>::failure(result.error()));
            return;
        }
        // The flag is false even when the download has just been written to the cache: it tells
        // where this answer came from.
        completion(Result<BinaryDataWithCacheStatus>::success({std::move(result).value(), false}));
    });
}

void BinaryDataManager::staticResourceAt(const URL& url, Completion completion) {
    binaryData(url, [completion = std::move(completion)](Result<BinaryDataWithCacheStatus> result) {
        if (result.isFailure()) {
            completion(Result<BinaryData>::failure(result.error()));
            return;
        }
        completion(Result<BinaryData>::success(std::move(result).value().binary));
    });
}

std::optional<BinaryData> BinaryDataManager::cachedBinaryData(const URL& url) const { return lookUp(*cache_, url); }

void BinaryDataManager::downloadBinaryData(const URL& url, bool shouldCache, Completion completion) {
    downloadAndStore(url, shouldCache, [completion = std::move(completion)](Result<BinaryData> result, bool) {
        // The written flag is dropped here, and an empty completion is allowed, as the background
        // refresh passes none.
        if (completion) completion(std::move(result));
    });
}

void BinaryDataManager::downloadAndStore(const URL& url, bool shouldCache, StoringCompletion completion) {
    // Answered exactly once: also when the downloader lets its completion go unanswered.
    auto answer = platform::dispatch::OnceCallback<void(Result<BinaryData>, bool)>(
                      completion, [completion] { completion(failedDownload<BinaryData>(), false); })
                      .share();
    // A pending download does not keep the manager alive. Once locked in the callback, it stays
    // alive until the write and the answer are done.
    std::weak_ptr<BinaryDataManager> weakSelf = weak_from_this();
    downloader_(url, defaultMaxAge_, [weakSelf, url, shouldCache, answer](Result<BinaryData> result) {
        auto self = weakSelf.lock();
        if (!self || result.isFailure()) {
            // Whatever error the downloader gave, the caller sees failedDownload.
            answer(failedDownload<BinaryData>(), false);
            return;
        }
        // Stays false when caching is off or the conversion fails; the record is still delivered
        // as a success.
        bool written = false;
        if (shouldCache) {
            written = self->cacheBinaryData(result.value(), url);
        } else {
            Logger::info("Ignored caching of binary data because caching is disabled", Logger::Subsystem::binary,
                         Logger::Category::cache);
        }
        // Answers after the write, so a completion that looks the URL up again can find the
        // record. The result is moved only now because the write above reads it.
        answer(std::move(result), written);
    });
}

bool BinaryDataManager::cacheBinaryData(const BinaryData& record, const URL& url) {
    return write(*cache_, record, url, "Failed to cache binary data!");
}

void BinaryDataManager::removeExpiredBinaryData() {
    const auto keys = cache_->keys();
    if (!keys) return;
    // One moment is used for the whole pass, so all records are judged against the same time.
    const auto now = Clock::system().now();
    for (const auto& key : *keys) {
        const auto url = URL::fromString(key);
        if (!url) continue;
        const auto record = lookUp(*cache_, *url);
        if (record && record->isExpired(now)) cache_->removeValue(url->absoluteString());
    }
}

bool BinaryDataManager::removeBinaryData(const URL& url) { return cache_->removeValue(url.absoluteString()); }

void BinaryDataManager::removeBinaryData(const std::vector<URL>& urls) {
    for (const auto& url : urls) removeBinaryData(url);
}

void BinaryDataManager::removeAllBinaryData() { cache_->removeAll(); }

void BinaryDataManager::clearCache() {
    cache_->removeAll();
    dastrelStore_->removeAll();
}

std::optional<BinaryData> BinaryDataManager::lookUp(const KeyValueStore& store, const URL& url) {
    // An existing key ends the search even if its value cannot be decoded; the address without its
    // query is not tried then.
    if (auto text = store.value(url.absoluteString())) return decodeBinaryData(*text);
    const auto withoutQuery = urlRemovingQueryIfPresent(url);
    if (!withoutQuery) return std::nullopt;
    auto record = lookUp(store, *withoutQuery);
    // An absent flag does not equal true, so a record stored without the key is refused here.
    if (record && record->supportsIgnoreQuery == true) return record;
    return std::nullopt;
}

bool BinaryDataManager::write(KeyValueStore& store, const BinaryData& record, const URL& url,
                              const char* failureMessage) {
    std::string text;
    try {
        // Converted before the store is touched, so a failure leaves an earlier entry under this
        // key as it was.
        text = toJSONString(record);
    } catch (const JSONStringConversionError&) {
        Logger::error(failureMessage, Logger::Subsystem::binary, Logger::Category::cache);
        return false;
    }
    store.setValue(text, url.absoluteString());
    return true;
}

}  // namespace corvessa
