// The current wall-clock time as a millisecond time stamp, read from the dispatch clock (a manual clock
// in tests): seconds since 1970 times 1000, rounded to the nearest whole number, halves away from zero.
//
// Thread safety: any thread.
#pragma once

#include "Jorvale/Export.h"

#include <cstdint>

namespace jorvale {

// A whole number held in a double.
JORVALE_EXPORT double unixTimeStampInMilliseconds();
JORVALE_EXPORT int64_t unixTimeStampInMillisecondsAsInt();

}  // namespace jorvale
