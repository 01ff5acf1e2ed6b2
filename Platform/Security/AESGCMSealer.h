// One AES-256-GCM seal, made ready now and run later, once: the key and the nonce are moved in when it is
// made (a key that cannot be had fails then, on the caller's thread), and `seal` makes the box on whichever
// thread runs it (a cache entry's writer, straight into the entry's file). The box is the one
// AESGCM::seal makes: nonce (12 bytes) || ciphertext || tag (16 bytes), handed on in order as it is made,
// so a large box is never held whole.
//
// A nonce seals one text only: a sealer runs once, and a second run is refused with nothing handed on.
// Its copy of the key is cleansed (OPENSSL_cleanse) once it has run, whether the run succeeded or not, and
// when a sealer that never ran is destroyed. It moves but does not copy.
//
// Thread safety: one thread at a time; it may move from thread to thread between its making and its run.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Security/Export.h"

#include <functional>
#include <span>
#include <string_view>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT AESGCMSealer {
public:
    using Output = std::function<void(std::string_view)>;

    // A sealer under `key` with a fresh random nonce. Throws SecurityError(invalidKeySize) unless the key
    // is AESGCM::kKeySize bytes, randomGenerationFailed when no nonce can be made; `key` is then left as
    // it was.
    explicit AESGCMSealer(foundation::Data&& key);
    // A sealer under `key` and `nonce`. REQUIRES: `nonce` seals nothing else (a known-answer test gives
    // its own). Throws SecurityError(invalidKeySize) for a key of the wrong length and
    // cryptographicFailure for a nonce of the wrong length; the arguments are then left as they were.
    AESGCMSealer(foundation::Data&& key, foundation::Data&& nonce);
    AESGCMSealer(AESGCMSealer&& other) noexcept;
    AESGCMSealer& operator=(AESGCMSealer&& other) noexcept;
    ~AESGCMSealer();
    AESGCMSealer(const AESGCMSealer&) = delete;
    AESGCMSealer& operator=(const AESGCMSealer&) = delete;

    // Seals the pieces joined, with `authenticatedData` bound to the box but not stored in it, and hands
    // `output`, in order: the nonce, the ciphertext in pieces of at most AESGCM::kSealPieceSize bytes, then
    // the tag. Throws SecurityError(sealerSpent) when this sealer ran already (or was moved from), with
    // nothing handed on; cryptographicFailure when OpenSSL fails; and what `output` throws, which ends the
    // sealing. Either way the sealer is spent afterwards.
    void seal(std::span<const std::string_view> plaintext, std::string_view authenticatedData, const Output& output);

    // Whether it ran already, or was moved from: a seal would be refused.
    bool spent() const { return key_.empty(); }

private:
    void cleanse() noexcept;

    foundation::Data key_;
    foundation::Data nonce_;
};

}  // namespace platform::security
