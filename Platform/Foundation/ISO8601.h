// ISO 8601 internet date-time text in UTC, the form servers compare as text:
// "yyyy-MM-ddTHH:mm:ss.SSSZ" (four-digit year, milliseconds, a literal "Z", no numeric offset); and the
// reading of the servers' stamps in that form with any zone.
//
// Thread safety: pure functions.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

// `date` in UTC with the whole milliseconds of Date::integerMillisecondsSince1970: what lies below a
// millisecond rounded down, a date a round-off below a whole millisecond written as it
// ("2024-03-30T23:00:00.000Z").
// REQUIRES: isInternetDateTimeRepresentable(date).
PLATFORM_FOUNDATION_EXPORT std::string iso8601InternetDateTime(Date date);

// Whether `date` lies in the years 0...9999 that the internet date-time form writes; false for NaN and
// the infinities. Readers of dates from outside refuse the others before they format them.
PLATFORM_FOUNDATION_EXPORT bool isInternetDateTimeRepresentable(Date date);

// Reads an internet date-time with fractional seconds: "yyyy-MM-dd", "T", "HH:mm:ss", a point and one or
// more digits, then "Z" or an offset "+HH:mm" / "-HH:mm" ("2024-05-06T09:08:09.123+02:00"). Returns
// nothing for any other text: no fraction, lower-case letters, a field out of range (a day past the
// month's end, a 60th second) or trailing characters.
PLATFORM_FOUNDATION_EXPORT std::optional<Date> parseISO8601FractionalInternetDateTime(std::string_view text);

}  // namespace platform::foundation
