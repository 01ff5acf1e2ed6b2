// What the boot manager needs of the binary data cache (images, static resources and the record data
// service's binary payloads): lookups, downloads with or without caching, the store the record data
// service's plugins are given, the cache-aware wrapper of a worker's network adapter, and clearing.
//
// The binary data manager implements it; the boot manager makes one through its parts
// (BootstrapManagerParts) and uses nothing else of it.
//
// Thread safety: every member may be called from any thread; completions run on any thread, exactly once.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvessa {

class CORVESSA_EXPORT BinaryDataCache {
public:
    using Completion = std::function<void(platform::foundation::Result<BinaryData>)>;

    virtual ~BinaryDataCache() = default;

    // The record data service's view of the cache (its binary store plugin and network plugin use it).
    virtual std::shared_ptr<dastrel::BinaryStore> binaryStore() = 0;
    // The cached data of `url`, or a download of it (cached unless caching is off).
    virtual void binaryData(const platform::foundation::URL& url, Completion completion) = 0;
    // The entry of "BinaryCache" under `url`, expired or not; nothing when there is none.
    virtual std::optional<BinaryData> cachedBinaryData(const platform::foundation::URL& url) = 0;
    // The entry of the record data service's store under `url`; nothing when there is none.
    virtual std::optional<BinaryData> cachedDastrelBinaryData(const platform::foundation::URL& url) = 0;
    // Downloads `url`, caching the answer when `shouldCache`.
    virtual void downloadBinaryData(const platform::foundation::URL& url, bool shouldCache, Completion completion) = 0;
    // Caching is turned off (the configuration's disableBinaryCache).
    virtual bool isCacheDisabled() const = 0;
    // `target` wrapped so that static-resource requests under `baseURL` are answered from the cache.
    virtual std::shared_ptr<dastrel::NetworkAdapter> cacheAwareAdapter(std::shared_ptr<dastrel::NetworkAdapter> target,
                                                                       const platform::foundation::URL& baseURL) = 0;
    // Empties "BinaryCache", then "DastrelBinaryStore".
    virtual void clearCache() = 0;
};

}  // namespace corvessa
