// AES-256-GCM authenticated encryption over OpenSSL.
//
// `seal` encrypts with a fresh random 12-byte nonce and returns one byte string, the sealed box:
// nonce (12 bytes) || ciphertext (as long as the plaintext) || tag (16 bytes). An AESGCMSealer makes the
// same box later, once, and hands it on as it goes, in pieces, so that a large box (a cache entry on its way
// to its file) is never held whole. `open` checks the tag before it returns anything, so an altered box, a
// box sealed with another key or with other authenticated data never yields plaintext. Never reuse a key
// for more than about 2^32 seals (random nonces).
//
// Thread safety: stateless; may be called from any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Security/Export.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT AESGCM {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;
    // The most ciphertext a sealer hands on at once.
    static constexpr std::size_t kSealPieceSize = 64 * 1024;

    // A new random 256-bit key. Throws SecurityError(randomGenerationFailed).
    static foundation::Data makeKey();

    // The sealed box of `plaintext`; `authenticatedData` is bound to the box but not stored in it.
    // Throws SecurityError(invalidKeySize) unless key is kKeySize bytes; randomGenerationFailed or
    // cryptographicFailure when OpenSSL fails.
    static foundation::Data seal(std::string_view plaintext, std::string_view key,
                                 std::string_view authenticatedData = {});
    // The sealed box of the pieces joined, made without joining them.
    static foundation::Data seal(std::span<const std::string_view> plaintext, std::string_view key,
                                 std::string_view authenticatedData = {});

    // The plaintext of a box made by `seal` with the same key and authenticated data.
    // Throws SecurityError(invalidKeySize) for a key of the wrong length, malformedSealedBox when the box
    // is shorter than nonce + tag, and authenticationFailed when any byte of the box, the key or the
    // authenticated data differs from sealing time.
    static foundation::Data open(std::string_view sealedBox, std::string_view key,
                                 std::string_view authenticatedData = {});

    AESGCM() = delete;
};

}  // namespace platform::security
