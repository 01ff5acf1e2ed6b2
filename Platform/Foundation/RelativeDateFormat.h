// A date as the platform's relative medium-date, short-time form: "Today, 9:41 AM", "Yesterday,
// 5:02 PM", otherwise "Dec 3, 2026, 9:41 AM", in the words and order of the locale (ICU's patterns and
// relative day names).
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/TimeZone.h"

#include <string>
#include <string_view>

namespace platform::foundation {

// `date` on a clock of `zone` in `locale`; the day is named (yesterday, today, tomorrow) when it is within
// one calendar day of `now` in that zone. The empty text when ICU knows no such locale data.
PLATFORM_FOUNDATION_EXPORT std::string formatRelativeMediumDateShortTime(Date date, Date now, const TimeZone& zone,
                                                                         std::string_view locale);

}  // namespace platform::foundation
