/*
 * Names the two store roles and swaps them; flipping twice gives the starting role back.
 */
#include "Corvessa/Common/CacheType.h"

namespace corvessa {

std::string rawValue(CacheType type) { return type == CacheType::production ? "production" : "staging"; }

CacheType flip(CacheType type) { return type == CacheType::production ? CacheType::staging : CacheType::production; }

}  // namespace corvessa
