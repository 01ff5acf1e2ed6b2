// Cryptographically secure random bytes, from OpenSSL's generator (seeded by the operating system).
//
// Use it for keys, salts, nonces and anything an attacker must not guess. Thread safety: may be called
// from any thread at the same time.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Security/Export.h"

#include <cstddef>

namespace platform::security {

// Returns `count` random bytes (an empty result for 0).
// Throws SecurityError(randomGenerationFailed) when the generator cannot produce them.
PLATFORM_SECURITY_EXPORT foundation::Data secureRandomBytes(std::size_t count);

}  // namespace platform::security
