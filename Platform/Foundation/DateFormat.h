// Dates as text by Unicode date patterns ("h:mm a", "yyyy-MM-dd'T'HH:mm:ss.SSSZ"), through the same
// engine as the other locale rules (ICU): the clock fields of the time zone given (TimeZone.h, so any
// zone of the database or a POSIX rule), the words of the locale given (AM/PM markers, month names).
//
// Thread safety: pure functions; any thread.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/TimeZone.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// `date` as `pattern` reads on a clock of `zone` in `locale`; the empty text when the pattern is invalid.
PLATFORM_FOUNDATION_EXPORT std::string formatDate(Date date, std::string_view pattern, const TimeZone& zone,
                                                  std::string_view locale);

// The date that `text`, written by `pattern`, stands for; nothing unless all of it matches. The pattern
// must carry the zone ("Z": "+0100", "-0800" or "Z" for UTC), since the text's own zone decides.
PLATFORM_FOUNDATION_EXPORT std::optional<Date> parseDate(std::string_view text, std::string_view pattern,
                                                         std::string_view locale);

}  // namespace platform::foundation
