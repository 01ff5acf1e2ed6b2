/*
 * Opens sealed boxes in one call, builds them by running an AESGCMSealer into a buffer, and
 * supplies the cipher steps that both directions share. Each OpenSSL result goes through require,
 * which turns failure into an exception, except the final step of opening, whose failure means the
 * box did not authenticate. Authenticated data must be fed before any text, and the expected tag
 * must be set before the final step.
 */
#include "Platform/Security/AESGCM.h"

#include "Platform/Security/AESGCMSealer.h"
#include "Platform/Security/Internal/GCMCipher.h"
#include "Platform/Security/SecureRandom.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace platform::security {

namespace {

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(foundation::Data& data, std::size_t offset) {
    return reinterpret_cast<unsigned char*>(data.data() + offset);
}

[[noreturn]] void fail(SecurityError::Code code) { throw SecurityError(code); }

}  // namespace

namespace internal {

void require(bool ok) {
    if (!ok) fail(SecurityError::Code::cryptographicFailure);
}

// The key length is checked here because OpenSSL receives a bare pointer and would read 32 bytes
// regardless. The nonce length is not checked: callers must pass 12 bytes, which is GCM's default
// length in OpenSSL.
CipherContext makeCipherContext(bool encrypt, std::string_view key, std::string_view nonce) {
    if (key.size() != AESGCM::kKeySize) fail(SecurityError::Code::invalidKeySize);
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    require(context != nullptr);
    require(EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce), encrypt ? 1 : 0) ==
            1);
    return context;
}

// Empty input makes no OpenSSL call and returns 0. When output is given, it must already have room
// for the whole input from offset on, since nothing here grows it.
std::size_t updateCipher(EVP_CIPHER_CTX* context, std::string_view input, foundation::Data* output,
                         std::size_t offset) {
    std::size_t written = 0;
    for (std::size_t done = 0; done < input.size();) {
        // OpenSSL takes lengths as int. With a limit of 1073741823 bytes, an input of 3 GiB goes
        // through in three full chunks and a last one of 3 bytes.
        const int chunk = static_cast<int>(std::min<std::size_t>(input.size() - done, INT_MAX / 2));
        int produced = 0;
        unsigned char* target = output ? bytes(*output, offset + written) : nullptr;
        require(EVP_CipherUpdate(context, target, &produced, bytes(input.substr(done)), chunk) == 1);
        done += static_cast<std::size_t>(chunk);
        written += static_cast<std::size_t>(produced);
    }
    return written;
}

}  // namespace internal

foundation::Data AESGCM::makeKey() { return secureRandomBytes(kKeySize); }

foundation::Data AESGCM::seal(std::string_view plaintext, std::string_view key, std::string_view authenticatedData) {
    return seal(std::span<const std::string_view>(&plaintext, 1), key, authenticatedData);
}

foundation::Data AESGCM::seal(std::span<const std::string_view> plaintext, std::string_view key,
                              std::string_view authenticatedData) {
    // The sealer gets its own copy of the key, which it cleanses after the run; the caller's key
    // is untouched.
    AESGCMSealer sealer{foundation::Data(key)};
    std::size_t size = 0;
    for (const auto piece : plaintext) size += piece.size();
    foundation::Data box;
    // Reserving the exact final size keeps the appends below from reallocating.
    box.reserve(kNonceSize + size + kTagSize);
    sealer.seal(plaintext, authenticatedData, [&box](std::string_view bytes) { box += bytes; });
    return box;
}

foundation::Data AESGCM::open(std::string_view sealedBox, std::string_view key, std::string_view authenticatedData) {
    if (key.size() != kKeySize) fail(SecurityError::Code::invalidKeySize);
    // A box of exactly 28 bytes is valid and holds an empty text. One of 33 bytes splits into 12
    // of nonce, 5 of ciphertext and 16 of tag. Without this check the subtraction below would wrap
    // around.
    if (sealedBox.size() < kNonceSize + kTagSize) fail(SecurityError::Code::malformedSealedBox);
    const std::string_view nonce = sealedBox.substr(0, kNonceSize);
    const std::string_view ciphertext = sealedBox.substr(kNonceSize, sealedBox.size() - kNonceSize - kTagSize);
    // Copied because the OpenSSL control call takes a non-const pointer.
    foundation::Data tag(sealedBox.substr(sealedBox.size() - kTagSize));

    auto context = internal::makeCipherContext(false, key, nonce);
    internal::updateCipher(context.get(), authenticatedData, nullptr, 0);
    foundation::Data plaintext(ciphertext.size(), '\0');
    std::size_t written = internal::updateCipher(context.get(), ciphertext, &plaintext, 0);
    internal::require(
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1);
    int finalBytes = 0;
    if (EVP_CipherFinal_ex(context.get(), bytes(plaintext, written), &finalBytes) != 1) {
        // The text was decrypted before the tag could be checked, so it is overwritten here rather
        // than left in freed memory.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        fail(SecurityError::Code::authenticationFailed);
    }
    return plaintext;
}

}  // namespace platform::security
