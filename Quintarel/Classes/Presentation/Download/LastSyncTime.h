// The time of the last successful sync, kept in the platform cache under "offline.lastsync" as exactly
// 8 bytes (an IEEE 754 double of seconds since 1970, little-endian), and the sentence for the screens of
// the last sync: until a sync ends in this run, the stored time's; after, the one of the sync that ended,
// which says when it ended and, when it failed or could not prime some object types, why (a failed sync
// never passes for an earlier one that succeeded, and the time of one that ended is told even when the
// cache refused to store it).
//
// Thread safety: none; the primer uses it from its own serial queue.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/TimeZone.h"
#include "Quintarel/Export.h"
#include "Tessaline/Cache.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT LastSyncTime {
public:
    static constexpr const char* kCacheKey = "offline.lastsync";

    // What a sync that ended came to.
    struct Outcome {
        // Why the sync failed as a whole; nothing when it ran to its end.
        std::optional<std::string> failure;
        // The object types it could not prime (their names as shown) with why, in the order to tell them.
        std::vector<std::pair<std::string, std::string>> failedTypes;
    };

    // `cache` may be empty: then nothing is stored and nothing is read.
    LastSyncTime(std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<platform::foundation::Clock> clock);

    // The stored time. Nothing without a cache or a stored value, or when the value is not 8 bytes; a
    // time after now or a value that is not a number is removed from the cache and reads as nothing.
    std::optional<platform::foundation::Date> load() const;
    // Stores the clock's present time. Returns whether the cache took it (false without a cache).
    bool save() const;

    // Notes the sync that ends now: the sentence tells it from then on. One that did not fail as a whole
    // stores the clock's present time as save() does; returns false when it failed or the cache refused.
    bool recordSync(Outcome outcome);

    // After a sync ended in this run, the localized sentence of its end time, written as "today at
    // 3:15 PM", "yesterday at ...", or "January 31, 2024 at 9:15 AM" in `zone`: "LAST_SYNC_FAILED" with the
    // failure, "LAST_SYNC_INCOMPLETE" with the failed types and their reasons, else "LAST_SYNC_TIME".
    // Before, "" without a stored time, else "LAST_SYNC_TIME" around the stored time.
    std::string formatted(const platform::foundation::TimeZone& zone) const;

    // The time part of that sentence, first letter in lower case.
    static std::string relativeText(platform::foundation::Date time, platform::foundation::Date now,
                                    const platform::foundation::TimeZone& zone);

private:
    struct EndedSync {
        platform::foundation::Date time;
        Outcome outcome;
    };

    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
    std::optional<EndedSync> lastSync_;
};

}  // namespace quintarel
