// The download time that the object-description and theme data services keep beside their tables: an
// 8-byte IEEE 754 double of seconds since 1970, little-endian.
//
// Thread safety: free functions.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"

#include <optional>

namespace hestrand {

HESTRAND_EXPORT platform::foundation::Data encodeFetchTimestamp(platform::foundation::Date date);

// True when there is no blob, or when the stored time (a blob shorter than 8 bytes reads as 0) lies
// more than `cacheTimeout` seconds from `now`, in the past or in the future.
HESTRAND_EXPORT bool fetchTimestampExpired(const std::optional<platform::foundation::Data>& blob,
                                           platform::foundation::Date now, double cacheTimeout);

}  // namespace hestrand
