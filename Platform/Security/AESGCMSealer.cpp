/*
 * Encrypts a text piece by piece with a key and nonce fixed at construction, passing nonce,
 * ciphertext and tag to a callback as they are produced. An empty key_ is the mark of a spent
 * sealer: running, moving from and cleansing all leave it empty, and seal checks it first.
 */
#include "Platform/Security/AESGCMSealer.h"

#include "Platform/Security/AESGCM.h"
#include "Platform/Security/Internal/GCMCipher.h"
#include "Platform/Security/SecureRandom.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <utility>

namespace platform::security {

AESGCMSealer::AESGCMSealer(foundation::Data&& key) {
    if (key.size() != AESGCM::kKeySize) throw SecurityError(SecurityError::Code::invalidKeySize);
    // The nonce is made before the key is moved, so a failure of the random source leaves the
    // caller's key in place.
    nonce_ = secureRandomBytes(AESGCM::kNonceSize);
    key_ = std::move(key);
}

AESGCMSealer::AESGCMSealer(foundation::Data&& key, foundation::Data&& nonce) {
    if (key.size() != AESGCM::kKeySize) throw SecurityError(SecurityError::Code::invalidKeySize);
    if (nonce.size() != AESGCM::kNonceSize) throw SecurityError(SecurityError::Code::cryptographicFailure);
    nonce_ = std::move(nonce);
    key_ = std::move(key);
}

// A plain move leaves a string in an unspecified state. The exchange guarantees that the source's
// key is empty, so the source counts as spent and cannot reuse the nonce.
AESGCMSealer::AESGCMSealer(AESGCMSealer&& other) noexcept
    : key_(std::exchange(other.key_, {})), nonce_(std::exchange(other.nonce_, {})) {}

AESGCMSealer& AESGCMSealer::operator=(AESGCMSealer&& other) noexcept {
    if (this != &other) {
        // The key being replaced is overwritten first, since assignment alone could leave its
        // bytes in memory.
        cleanse();
        key_ = std::exchange(other.key_, {});
        nonce_ = std::exchange(other.nonce_, {});
    }
    return *this;
}

AESGCMSealer::~AESGCMSealer() { cleanse(); }

// Clearing only sets the length, so the bytes are overwritten beforehand. The nonce is left as it
// is, because it is no secret: it opens the box in the clear.
void AESGCMSealer::cleanse() noexcept {
    if (!key_.empty()) OPENSSL_cleanse(key_.data(), key_.size());
    key_.clear();
}

void AESGCMSealer::seal(std::span<const std::string_view> plaintext, std::string_view authenticatedData,
                        const Output& output) {
    if (spent()) throw SecurityError(SecurityError::Code::sealerSpent);
    // Spent from here on, whatever happens below: its nonce may have sealed part of a text already.
    struct CleansedAfter {
        AESGCMSealer& sealer;
        ~CleansedAfter() { sealer.cleanse(); }
    } cleansedAfter{*this};
    // Declared after the guard, so it is destroyed first and the key outlives the context on every
    // exit.
    auto context = internal::makeCipherContext(true, key_, nonce_);
    internal::updateCipher(context.get(), authenticatedData, nullptr, 0);
    output(nonce_);
    std::size_t size = 0;
    for (const auto piece : plaintext) size += piece.size();
    // One buffer serves all parts, so output must use or copy its bytes before returning. It holds
    // the longest part possible: pieces of 70000 and 10 bytes go out as 65536, 4464 and 10, never
    // joined across pieces.
    foundation::Data ciphertext(std::min(size, AESGCM::kSealPieceSize), '\0');
    for (auto piece : plaintext) {
        while (!piece.empty()) {
            const auto part = piece.substr(0, AESGCM::kSealPieceSize);
            internal::require(internal::updateCipher(context.get(), part, &ciphertext, 0) == part.size());
            output(std::string_view(ciphertext).substr(0, part.size()));
            piece.remove_prefix(part.size());
        }
    }
    // GCM is a stream mode: the final step yields no bytes, only the tag.
    int finalBytes = 0;
    unsigned char tag[AESGCM::kTagSize];
    internal::require(EVP_CipherFinal_ex(context.get(), tag, &finalBytes) == 1 && finalBytes == 0);
    // The tag exists only after the final step. For an empty text, the nonce and this tag are the
    // whole box.
    internal::require(
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(AESGCM::kTagSize), tag) == 1);
    output(std::string_view(reinterpret_cast<const char*>(tag), AESGCM::kTagSize));
}

}  // namespace platform::security
