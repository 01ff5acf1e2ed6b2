// Native store of file contents that script and native code share by URI.
//
// The runtime's binary data manager implements it; the binary store plugin exposes it to script, the
// data service puts the bytes of content uploads into it and the network plugin reads stored files back
// when it builds multipart bodies.
//
// Thread safety: implementations must accept calls from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/URL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT BinaryStore {
public:
    using CacheCompletion = std::function<void(platform::foundation::Result<std::string>)>;

    virtual ~BinaryStore() = default;

    // Stores `data` of MIME type `type`; returns the URI under which it can be found again.
    virtual std::string storeBinary(const platform::foundation::Data& data, const std::string& type,
                                    std::uint64_t size) = 0;

    // Fetches the resource at `url` into the store, kept for `ttlSeconds`. `completion` is called exactly
    // once, on any thread, with the store's result text or the failure.
    virtual void cacheBinary(const platform::foundation::URL& url, std::int64_t ttlSeconds,
                             CacheCompletion completion) = 0;

    // Moves the item stored under `current` to `newUri`, where it expires after `ttlSeconds`. Nothing
    // changes when `current` holds nothing.
    virtual void updateUrl(const std::string& current, const std::string& newUri, std::int64_t ttlSeconds) = 0;

    // The bytes stored under `uri`, or nothing.
    virtual std::optional<platform::foundation::Data> cachedBinary(const std::string& uri) = 0;

    // Removes the item under `uri`; returns whether there was one.
    virtual bool removeBinary(const std::string& uri) = 0;
};

}  // namespace dastrel
