#include "Platform/Foundation/Date.h"

#include "Platform/Foundation/CivilDate.h"

#include <cmath>

namespace platform::foundation {

// The double nearest N/1000 s may lie a little below it: the nearest microsecond first keeps N.
std::int64_t Date::integerMillisecondsSince1970() const {
    return civil::floorDiv(std::llround(seconds_ * 1'000'000.0), 1000);
}

}  // namespace platform::foundation
