// The binary data manager as the record data service's binary store: handed-over payloads in
// "DastrelBinaryStore", downloads and renamed payloads in "BinaryCache".
#include "Corvessa/Binary/BinaryDataManager.h"

#include "Corvessa/Common/Logger.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UUID.h"

#include <utility>

namespace corvessa {

using platform::foundation::Clock;
using platform::foundation::Data;
using platform::foundation::Date;
using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;

namespace {

// 4001-01-01 00:00:00 UTC: records handed over by the record data service never expire.
constexpr Date kDistantFuture = Date::fromSecondsSinceReferenceDate(63113904000.0);

// A new UUID for each call gives every payload its own key, so equal payloads do not replace one
// another.
std::string singleUseURL() { return "https://dastrelbinarystore/" + platform::foundation::UUID::random().uuidString(); }

}  // namespace

// Writes the payload to `dastrelStore_` under a new single-use URL. The returned text is the
// handle for the other methods: `cachedBinary` reads the payload by it, `updateUrl` moves it to
// its final URL and `removeBinary` drops it. The unnamed last argument is not used.
std::string BinaryDataManager::storeBinary(const Data& data, const std::string& type, std::uint64_t) {
    auto text = singleUseURL();
    const auto url = URL::fromString(text);
    if (!url) {
        Logger::error("Failed to create a local URL for binary to cache", Logger::Subsystem::binary,
                      Logger::Category::cache);
        return text;
    }
    cacheDastrelBinaryData(BinaryData(data, type, kDistantFuture, true), *url);
    return text;
}

void BinaryDataManager::cacheBinary(const URL& url, std::int64_t, CacheCompletion completion) {
    // The completion may run after this call has returned, so it captures the URL's text by value
    // rather than the `url` reference.
    downloadAndStore(url, true,
                     [completion = std::move(completion), text = url.absoluteString()](Result<BinaryData> result,
                                                                                       bool written) {
                         // A download that succeeded but was not written counts as a failure too,
                         // because the URL passed on success must name a stored record. Both cases
                         // give `failedDownload`; the download's own error is not passed on.
                         if (result.isFailure() || !written) {
                             completion(Result<std::string>::failure(
                                 makeError(BinaryDataManagerError(BinaryDataManagerError::Code::failedDownload))));
                             return;
                         }
                         completion(Result<std::string>::success(text));
                     });
}

void BinaryDataManager::updateUrl(const std::string& current, const std::string& newUri, std::int64_t ttlSeconds) {
    const auto currentURL = URL::fromString(current);
    const auto newURL = URL::fromString(newUri);
    // One empty result covers three cases: either text is no URL, or no payload is stored under
    // the current one. Nothing has been changed at that point.
    const auto found = currentURL && newURL ? cachedDastrelBinaryData(*currentURL) : std::nullopt;
    if (!found) {
        Logger::error("Failed to locate cached item while attempting to update URL", Logger::Subsystem::binary,
                      Logger::Category::cache);
        return;
    }
    // The lifetime starts now, not when the payload was handed over: with `ttlSeconds` 3600 the
    // record expires one hour after this call, in place of the distant date it was stored with.
    const auto expiry = Clock::system().now().addingSeconds(static_cast<double>(ttlSeconds));
    // The handed-over entry goes only once its bytes are safe under the new URL.
    if (!cacheBinaryData(BinaryData(found->data, found->mimeType, expiry, true), *newURL)) return;
    removeDastrelBinaryData(*currentURL);
}

std::optional<Data> BinaryDataManager::cachedBinary(const std::string& uri) {
    const auto url = URL::fromString(uri);
    if (!url) return std::nullopt;
    auto record = cachedDastrelBinaryData(*url);
    if (!record) return std::nullopt;
    // The looked-up record is this call's own value, so its bytes can be moved out instead of
    // copied.
    return std::move(record->data);
}

// Returns false for text that is no URL, without touching the store.
bool BinaryDataManager::removeBinary(const std::string& uri) {
    const auto url = URL::fromString(uri);
    return url && removeDastrelBinaryData(*url);
}

bool BinaryDataManager::cacheDastrelBinaryData(const BinaryData& record, const URL& url) {
    return write(*dastrelStore_, record, url, "Failed to cache Dastrel binary data!");
}

std::optional<BinaryData> BinaryDataManager::cachedDastrelBinaryData(const URL& url) const {
    return lookUp(*dastrelStore_, url);
}

// The key is the URL's absolute string, so a caller must pass a URL that spells the same text as
// the one stored.
bool BinaryDataManager::removeDastrelBinaryData(const URL& url) {
    return dastrelStore_->removeValue(url.absoluteString());
}

}  // namespace corvessa
