// Which store of a production/staging pair an operation works on.
//
// Thread safety: a plain value.
#pragma once

#include <string>

namespace corvessa {

enum class CacheType { production, staging };

// "production" or "staging".
std::string rawValue(CacheType type);
// The other role.
CacheType flip(CacheType type);

}  // namespace corvessa
