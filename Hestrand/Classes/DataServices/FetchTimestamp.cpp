/*
 * Packs a download time into eight bytes, lowest first, and later unpacks it to judge its age; the
 * shifts give the same layout on every host byte order.
 */
#include "Hestrand/Classes/DataServices/FetchTimestamp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace hestrand {

platform::foundation::Data encodeFetchTimestamp(platform::foundation::Date date) {
    auto bits = std::bit_cast<std::uint64_t>(date.secondsSince1970());
    platform::foundation::Data data(8, '\0');
    for (int i = 0; i < 8; ++i) data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return data;
}

bool fetchTimestampExpired(const std::optional<platform::foundation::Data>& blob, platform::foundation::Date now,
                           double cacheTimeout) {
    if (!blob) return true;
    double stored = 0;
    if (blob->size() >= 8) {
        std::uint64_t bits = 0;
        // Going through unsigned char keeps bytes from 0x80 up from sign-extending into the higher
        // bits.
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>((*blob)[i])) << (8 * i);
        stored = std::bit_cast<double>(bits);
    }
    // With a timeout of 60 and a stored 1000, 1060 is still fresh and 1061 is expired.
    const double distance = std::fabs(now.secondsSince1970() - stored);
    // NaN distances (a corrupt blob) count as expired.
    return !(distance <= cacheTimeout);
}

}  // namespace hestrand
