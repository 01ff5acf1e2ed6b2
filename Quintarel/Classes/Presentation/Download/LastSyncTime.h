// The time of the last successful sync, kept in the platform cache under "offline.lastsync" as exactly
// 8 bytes (an IEEE 754 double of seconds since 1970, little-endian), and its sentence for the screens.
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

namespace quintarel {

class QUINTAREL_EXPORT LastSyncTime {
public:
    static constexpr const char* kCacheKey = "offline.lastsync";

    // `cache` may be empty: then nothing is stored and nothing is read.
    LastSyncTime(std::shared_ptr<tessaline::Cache> cache, std::shared_ptr<platform::foundation::Clock> clock);

    // The stored time. Nothing without a cache or a stored value, or when the value is not 8 bytes; a
    // time after now or a value that is not a number is removed from the cache and reads as nothing.
    std::optional<platform::foundation::Date> load() const;
    // Stores the clock's present time.
    void save() const;

    // "" without a stored time; else the localized "LAST_SYNC_TIME" sentence around the time written
    // as "today at 3:15 PM", "yesterday at ...", or "January 31, 2024 at 9:15 AM" in `zone`.
    std::string formatted(const platform::foundation::TimeZone& zone) const;

    // The time part of that sentence, first letter in lower case.
    static std::string relativeText(platform::foundation::Date time, platform::foundation::Date now,
                                    const platform::foundation::TimeZone& zone);

private:
    const std::shared_ptr<tessaline::Cache> cache_;
    const std::shared_ptr<platform::foundation::Clock> clock_;
};

}  // namespace quintarel
