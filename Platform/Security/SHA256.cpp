/*
 * Computes SHA-256 digests with OpenSSL's one-shot call, the hexadecimal form being built from the
 * raw one.
 */
#include "Platform/Security/SHA256.h"

#include "Platform/Foundation/Hex.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/evp.h>

namespace platform::security {

foundation::Data SHA256::hash(std::string_view data) {
    // The buffer has its full size beforehand because EVP_Digest writes straight into it and
    // reports the length separately.
    foundation::Data digest(kDigestSize, '\0');
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &size, EVP_sha256(),
                   nullptr) != 1 ||
        size != kDigestSize) {
        throw SecurityError(SecurityError::Code::cryptographicFailure);
    }
    return digest;
}

std::string SHA256::hexHash(std::string_view data) {
    return foundation::hexEncoded(hash(data), foundation::HexLetters::lower);
}

}  // namespace platform::security
