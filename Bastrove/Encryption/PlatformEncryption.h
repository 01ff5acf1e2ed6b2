// The SDK's encryptor: AES-256-GCM under the key generator's key of its default label, looked up at each
// call; made by the first encryption when there is none, never by a decryption. Its output is a random
// 12-byte nonce, the ciphertext and the 16-byte tag, so any two encryptors over the same key store read each
// other's output. A sealer (`sealer()`) makes that output later, once, for a text given in pieces, and
// hands it on as it goes, so that a large output (a cache entry on its way to its file) is never held whole.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Encryption/PlatformEncrypting.h"
#include "Bastrove/Export.h"
#include "Platform/Security/AESGCMSealer.h"

#include <string_view>

namespace bastrove {

class BASTROVE_EXPORT PlatformEncryption : public PlatformEncrypting {
public:
    PlatformEncryption() = default;

    // Throws std::runtime_error when the key generator gives no key.
    platform::foundation::Data encrypt(std::string_view bytes) const override;
    std::optional<platform::foundation::Data> decrypt(std::string_view bytes) const override;

    // A one-shot sealer under the key as it is now and a fresh nonce, which may run on any thread later:
    // its seal of a text (with no authenticated data) is the output encrypt() makes of it. Throws
    // std::runtime_error when the key generator gives no key.
    platform::security::AESGCMSealer sealer() const;
};

}  // namespace bastrove
