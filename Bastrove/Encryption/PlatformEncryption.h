// The SDK's encryptor: AES-256-GCM under the key generator's key of its default label, looked up at each
// call. Its output is a random 12-byte nonce, the ciphertext and the 16-byte tag, so any two encryptors
// over the same key store read each other's output.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Encryption/PlatformEncrypting.h"
#include "Bastrove/Export.h"

#include <span>
#include <string_view>

namespace bastrove {

class BASTROVE_EXPORT PlatformEncryption : public PlatformEncrypting {
public:
    PlatformEncryption() = default;

    // Throws std::runtime_error when the key generator gives no key.
    platform::foundation::Data encrypt(std::string_view bytes) const override;
    std::optional<platform::foundation::Data> decrypt(std::string_view bytes) const override;
    // The same output as encrypt() of the pieces joined, made without joining them.
    platform::foundation::Data encrypt(std::span<const std::string_view> pieces) const;
};

}  // namespace bastrove
