// ISO 8601 internet date-time text in UTC, the form servers compare as text:
// "yyyy-MM-ddTHH:mm:ss.SSSZ" (four-digit year, milliseconds, a literal "Z", no numeric offset).
//
// Thread safety: pure functions.
#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Export.h"

#include <string>

namespace platform::foundation {

// `date` in UTC with milliseconds, the fraction rounded down ("2024-03-30T23:00:00.000Z").
// REQUIRES: the year lies in 0...9999.
PLATFORM_FOUNDATION_EXPORT std::string iso8601InternetDateTime(Date date);

}  // namespace platform::foundation
