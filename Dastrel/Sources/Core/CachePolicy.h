// How the record-data library may answer an adapter call from its cache. `validAt` nests another
// policy, so the type is recursive.
//
// Coded as an object with "type" ("cache-and-network", "stale-while-revalidate", "valid-at",
// "cache-then-network", "no-cache", "only-if-cached") and the case's payload keys.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace dastrel {

class DASTREL_EXPORT CachePolicy {
public:
    enum class Kind { cacheAndNetwork, staleWhileRevalidate, validAt, cacheThenNetwork, noCache, onlyIfCached };

    // A `noCache` policy (for decoders that fill a value in place).
    CachePolicy() = default;

    static CachePolicy cacheAndNetwork(std::optional<std::int64_t> staleDurationSeconds = std::nullopt);
    static CachePolicy staleWhileRevalidate(std::int64_t staleDurationSeconds);
    static CachePolicy validAt(std::int64_t timestamp, std::optional<CachePolicy> basePolicy = std::nullopt);
    static CachePolicy cacheThenNetwork();
    static CachePolicy noCache();
    static CachePolicy onlyIfCached();

    Kind kind() const { return kind_; }
    // Payloads; meaningful only for the cases that carry them.
    std::optional<std::int64_t> staleDurationSeconds() const { return staleDurationSeconds_; }
    std::int64_t timestamp() const { return timestamp_; }
    std::optional<CachePolicy> basePolicy() const;

    bool operator==(const CachePolicy& other) const;

    platform::foundation::JSON toJSON() const;
    // Throws nlohmann::json::exception for a missing or unknown "type" ("Unabled to decode enum.") or a
    // missing required payload.
    static CachePolicy fromJSON(const platform::foundation::JSON& json);

private:
    explicit CachePolicy(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::noCache;
    std::optional<std::int64_t> staleDurationSeconds_;
    std::int64_t timestamp_ = 0;
    std::shared_ptr<const CachePolicy> basePolicy_;
};

DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const CachePolicy& policy);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, CachePolicy& policy);

}  // namespace dastrel
