// The runtime's cache of binary payloads: images the page and the workers show or prefetch, the static
// resources the local server hands to the web view, and the files the record data service hands over.
//
// Downloaded payloads live as BinaryData JSON in the host store "BinaryCache", keyed by the absolute text
// of the URL they were asked for; payloads the record data service hands over live in
// "DastrelBinaryStore" under made-up "https://dastrelbinarystore/<UUID>" URLs until they are renamed to
// their canonical URL (the dastrel::BinaryStore members). A lookup in either store reads the exact URL
// text; only when that key is absent does it try the URL without its query, and accepts that record only
// when it says `supportsIgnoreQuery`. An undecodable value reads as none.
//
// `binaryData` answers from "BinaryCache" (a stale record too, which is then refreshed in the
// background), else from "DastrelBinaryStore" (expiry not checked), else downloads. With caching
// disabled, downloads are delivered but not written; lookups still read the cache.
//
// Completions: every completion given to the manager is called exactly once. A cache hit answers
// synchronously on the caller's thread before the call returns; a download answers on the thread on which
// the downloader delivers. A download that finds the manager gone when it answers writes nothing and
// fails with failedDownload.
//
// Thread safety: every member may be called from any thread. The manager has no lock of its own: its
// fields never change after construction and each store access is one call of the host's thread-safe
// store. Two writers of one key (a background refresh and a later request) both write; the last wins.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Binary/BinaryDataManagerError.h"
#include "Corvessa/Common/HostApp.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

// A record with whether it came from a store (true) or from a download (false).
struct CORVESSA_EXPORT BinaryDataWithCacheStatus {
    BinaryData binary;
    bool fromCache;
};

class CORVESSA_EXPORT BinaryDataManager : public dastrel::BinaryStore,
                                          public std::enable_shared_from_this<BinaryDataManager> {
public:
    using Completion = std::function<void(platform::foundation::Result<BinaryData>)>;
    using CacheStatusCompletion = std::function<void(platform::foundation::Result<BinaryDataWithCacheStatus>)>;
    // Fetches `url` (following redirects), computing the expiry from the answer or `defaultMaxAge`
    // seconds; calls the completion exactly once, on any thread. In the running system:
    // ResourceDownloader::fetchBinaryData without context.
    using Downloader =
        std::function<void(const platform::foundation::URL& url, std::int64_t defaultMaxAge, Completion completion)>;

    // Asks `hostApp` for "BinaryCache", then for "DastrelBinaryStore"; the host's error of either
    // propagates and no manager is made. REQUIRES: `downloader` is set.
    static std::shared_ptr<BinaryDataManager> make(HostApp& hostApp, Downloader downloader, std::int64_t defaultMaxAge,
                                                   bool disableCache);

    BinaryDataManager(const BinaryDataManager&) = delete;
    BinaryDataManager& operator=(const BinaryDataManager&) = delete;

    // The record for `url`: from "BinaryCache" (fromCache true; when it is expired, one background
    // download replaces it, written unless caching is disabled), else from "DastrelBinaryStore"
    // (fromCache true), else downloaded (fromCache false) or failedDownload.
    void binaryData(const platform::foundation::URL& url, CacheStatusCompletion completion);
    // binaryData without the from-cache flag (what the local static-resource server asks).
    void staticResourceAt(const platform::foundation::URL& url, Completion completion);

    // The record for `url` in "BinaryCache" only, by the lookup rule above; expiry not checked.
    std::optional<BinaryData> cachedBinaryData(const platform::foundation::URL& url) const;
    // Downloads `url`; on success writes the record into "BinaryCache" under `url` (not a redirect
    // target) when `shouldCache`, else logs that caching is off. `completion` may be empty; it gets the
    // record (also when the write failed) or failedDownload.
    void downloadBinaryData(const platform::foundation::URL& url, bool shouldCache, Completion completion = {});
    // Writes `record` into "BinaryCache" under `url`. Returns false, writing nothing and logging "Failed
    // to cache binary data!", when the record cannot be converted to JSON.
    bool cacheBinaryData(const BinaryData& record, const platform::foundation::URL& url);

    // Removes every expired record of "BinaryCache"; keys that are not URLs and undecodable values stay.
    // Does nothing when the store cannot list its keys.
    void removeExpiredBinaryData();
    // Removes the entry under `url`'s exact text from "BinaryCache"; the store's answer.
    bool removeBinaryData(const platform::foundation::URL& url);
    void removeBinaryData(const std::vector<platform::foundation::URL>& urls);
    // Empties "BinaryCache".
    void removeAllBinaryData();
    // Empties "BinaryCache", then "DastrelBinaryStore".
    void clearCache();

    // dastrel::BinaryStore. `storeBinary` keeps the bytes in "DastrelBinaryStore" under a new
    // "https://dastrelbinarystore/<UUID>" URL, never expiring, and returns that URL (`size` is not used).
    std::string storeBinary(const platform::foundation::Data& data, const std::string& type,
                            std::uint64_t size) override;
    // Downloads `url` into "BinaryCache" whatever the caching switch says (`ttlSeconds` is not used: the
    // answer's headers or the default max age decide the expiry). Succeeds with the URL's text only once
    // the record is written; fails with failedDownload otherwise.
    void cacheBinary(const platform::foundation::URL& url, std::int64_t ttlSeconds, CacheCompletion completion) override;
    // Files the "DastrelBinaryStore" record found for `current` in "BinaryCache" under `newUri`,
    // expiring `ttlSeconds` from now and accepting query-less lookups, then removes the entry under
    // `current`'s exact text. When a text is no URL or nothing is found, logs "Failed to locate cached
    // item while attempting to update URL" and changes nothing; when the new record cannot be written,
    // the old entry stays.
    void updateUrl(const std::string& current, const std::string& newUri, std::int64_t ttlSeconds) override;
    // The bytes of the "DastrelBinaryStore" record for `uri`; none when it is no URL or nothing is kept.
    std::optional<platform::foundation::Data> cachedBinary(const std::string& uri) override;
    // Removes the "DastrelBinaryStore" entry under `uri`'s exact text; false when `uri` is no URL.
    bool removeBinary(const std::string& uri) override;

    // Writes `record` into "DastrelBinaryStore" under `url`; false (nothing written, "Failed to cache
    // Dastrel binary data!" logged) when it cannot be converted to JSON.
    bool cacheDastrelBinaryData(const BinaryData& record, const platform::foundation::URL& url);
    // The record for `url` in "DastrelBinaryStore", by the lookup rule above.
    std::optional<BinaryData> cachedDastrelBinaryData(const platform::foundation::URL& url) const;
    bool removeDastrelBinaryData(const platform::foundation::URL& url);

    // The store "BinaryCache" and the store "DastrelBinaryStore" (for the console and pass-throughs).
    const std::shared_ptr<KeyValueStore>& cache() const { return cache_; }
    const std::shared_ptr<KeyValueStore>& dastrelStore() const { return dastrelStore_; }
    std::int64_t defaultMaxAge() const { return defaultMaxAge_; }
    bool cachingDisabled() const { return cachingDisabled_; }

private:
    // The download's record and whether it was written into "BinaryCache"; called exactly once.
    using StoringCompletion = std::function<void(platform::foundation::Result<BinaryData>, bool written)>;

    BinaryDataManager(std::shared_ptr<KeyValueStore> cache, std::shared_ptr<KeyValueStore> dastrelStore,
                      Downloader downloader, std::int64_t defaultMaxAge, bool disableCache);

    void downloadAndStore(const platform::foundation::URL& url, bool shouldCache, StoringCompletion completion);

    static std::optional<BinaryData> lookUp(const KeyValueStore& store, const platform::foundation::URL& url);
    static bool write(KeyValueStore& store, const BinaryData& record, const platform::foundation::URL& url,
                      const char* failureMessage);

    const std::shared_ptr<KeyValueStore> cache_;
    const std::shared_ptr<KeyValueStore> dastrelStore_;
    const Downloader downloader_;
    const std::int64_t defaultMaxAge_;
    const bool cachingDisabled_;
};

}  // namespace corvessa
