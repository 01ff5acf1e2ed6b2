// The OpenSSL steps that AES-256-GCM's sealing (AESGCMSealer) and opening (AESGCM::open) share. Internal to
// the security layer.
//
// Thread safety: stateless; a context belongs to one thread at a time.
#pragma once

#include "Platform/Foundation/Data.h"

#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform::security::internal {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Throws SecurityError(cryptographicFailure) unless `ok`.
void require(bool ok);

// A context that encrypts (or decrypts) under `key` and `nonce`. Throws SecurityError(invalidKeySize) for a
// key of the wrong length, cryptographicFailure when OpenSSL fails.
CipherContext makeCipherContext(bool encrypt, std::string_view key, std::string_view nonce);

// Feeds `input` through the cipher in pieces that fit OpenSSL's int lengths; writes to `output` at `offset`
// (or only authenticates when output is null). Returns the bytes written.
std::size_t updateCipher(EVP_CIPHER_CTX* context, std::string_view input, foundation::Data* output, std::size_t offset);

}  // namespace platform::security::internal
