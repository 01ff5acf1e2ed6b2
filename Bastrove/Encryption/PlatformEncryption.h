// The SDK's encryptor: AES-256-GCM under the key generator's key of its default label, looked up at each
// call; made by the first encryption when there is none, never by a decryption. Its output is a random
// 12-byte nonce, the ciphertext and the 16-byte tag, so any two encryptors over the same key store read each
// other's output. A sealing (`sealing()`) makes that output for a text given in pieces and hands it on as
// it goes, so that a large output (a cache entry on its way to its file) is never held whole.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/Encryption/PlatformEncrypting.h"
#include "Bastrove/Export.h"

#include <functional>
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

    // Hands `output`, in order, the output of encrypt() of the pieces joined: the nonce, the ciphertext in
    // pieces of at most 64 KiB, then the tag. Throws what `output` throws, which ends it.
    using Sealing = std::function<void(std::span<const std::string_view> pieces,
                                       const std::function<void(std::string_view)>& output)>;
    // A sealing under the key as it is now and a fresh nonce, which may run on any thread later.
    // REQUIRES: it runs at most once (its nonce seals nothing else). Throws std::runtime_error when the key
    // generator gives no key.
    Sealing sealing() const;
};

}  // namespace bastrove
