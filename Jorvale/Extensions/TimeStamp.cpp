/*
 * Reads the clock afresh on each call, so two calls may differ.
 */
#include "Jorvale/Extensions/TimeStamp.h"

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/Clock.h"

#include <cmath>

namespace jorvale {

double unixTimeStampInMilliseconds() {
    return std::round(platform::dispatch::currentClock().now().secondsSince1970() * 1000.0);
}

// The cast drops fractions, so rounding comes first: 1.9996 seconds gives 2000, not 1999.
int64_t unixTimeStampInMillisecondsAsInt() { return int64_t(unixTimeStampInMilliseconds()); }

}  // namespace jorvale
