#include "Platform/Foundation/Date.h"

#include <cmath>

namespace platform::foundation {

std::int64_t Date::integerMillisecondsSince1970() const {
    return static_cast<std::int64_t>(std::floor(millisecondsSince1970()));
}

}  // namespace platform::foundation
