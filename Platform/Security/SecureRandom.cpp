/*
 * Fills a buffer with bytes from OpenSSL's generator, and throws rather than return a partly
 * filled one.
 */
#include "Platform/Security/SecureRandom.h"

#include "Platform/Security/SecurityError.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace platform::security {

foundation::Data secureRandomBytes(std::size_t count) {
    foundation::Data bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        // RAND_bytes takes its length as an int, so a count above INT_MAX is served in several
        // chunks.
        const int chunk = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
        if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data() + done), chunk) != 1) {
            throw SecurityError(SecurityError::Code::randomGenerationFailed);
        }
        done += static_cast<std::size_t>(chunk);
    }
    return bytes;
}

}  // namespace platform::security
