#include "Platform/Foundation/ISO8601.h"

#include "Platform/Foundation/CivilDate.h"

#include <cstdio>

namespace platform::foundation {

std::string iso8601InternetDateTime(Date date) {
    const std::int64_t milliseconds = date.integerMillisecondsSince1970();
    const std::int64_t days = civil::floorDiv(milliseconds, 86'400'000);
    const std::int64_t inDay = milliseconds - days * 86'400'000;
    const auto ymd = civil::civilFromDays(days);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<long long>(ymd.year),
                  ymd.month, ymd.day, static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    return buffer;
}

}  // namespace platform::foundation
