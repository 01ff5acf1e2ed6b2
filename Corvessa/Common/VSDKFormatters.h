// The runtime's shared date and size texts.
//
// `time` ("HH:mm:ss") and `dateTime` ("yyyy-MM-dd HH:mm:ss.SSS") render in the machine's current time
// zone. `parseExpiresHeader` reads an HTTP date of the form "EEE, dd MMM yyyy HH:mm:ss zzz" with a fixed
// English parser in UTC, whatever the machine's locale. `byteCount` writes a byte count in decimal units
// (1 KB = 1000 bytes).
//
// Thread safety: pure functions; nothing is cached or shared.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

class CORVESSA_EXPORT VSDKFormatters {
public:
    VSDKFormatters() = delete;

    static std::string time(platform::foundation::Date date);
    static std::string dateTime(platform::foundation::Date date);

    // The date of an "Expires" header value such as "Wed, 21 Oct 2015 07:28:00 GMT". Day and month names
    // are the English abbreviations (any letter case); the zone is GMT, UTC or UT, optionally followed by
    // an offset (+hh, +hhmm or +hh:mm). Nothing for any other text or an impossible date.
    static std::optional<platform::foundation::Date> parseExpiresHeader(std::string_view text);

    // "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB", "2.25 GB", ...
    static std::string byteCount(std::int64_t bytes);
};

// The byte count of a text's UTF-8 bytes, as `VSDKFormatters::byteCount` writes it.
CORVESSA_EXPORT std::string sizeInfo(std::string_view text);

}  // namespace corvessa
