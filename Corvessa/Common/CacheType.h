// Which store of a production/staging pair an operation works on.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Export.h"

#include <string>

namespace corvessa {

enum class CacheType { production, staging };

// "production" or "staging".
CORVESSA_EXPORT std::string rawValue(CacheType type);
// The other role.
CORVESSA_EXPORT CacheType flip(CacheType type);

}  // namespace corvessa
