// SHA-256 digests (FIPS 180-4) over OpenSSL.
//
// `hash` gives the 32 raw digest bytes; `hexHash` gives them as 64 lower-case hexadecimal characters,
// the form used for cache keys and file names. Thread safety: may be called from any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Security/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT SHA256 {
public:
    static constexpr std::size_t kDigestSize = 32;

    // The 32-byte digest of `data`. Throws SecurityError(cryptographicFailure) only if OpenSSL fails.
    static foundation::Data hash(std::string_view data);
    // The digest of `data` as lower-case hexadecimal text ("ba7816bf..." for "abc").
    static std::string hexHash(std::string_view data);

    SHA256() = delete;
};

}  // namespace platform::security
