#include "Tessaline/InstrumentationEvent.h"

#include <limits>

namespace tessaline {

std::int64_t InstrumentationEvent::PerfTime::duration() const {
    if (!startTime || !endTime) return 0;
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(*endTime, *startTime, &difference)) return difference;
    // Overflow happens only when the operands have opposite signs; the sign of endTime gives the direction.
    return *endTime < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace tessaline
