// The errors of the security layer: random generation, hashing and sealing, and the key store.
//
// Each code has one fixed English description; nothing secret (keys, item data, file contents) ever
// appears in an error. Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Security/Export.h"

#include <string>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT SecurityError : public foundation::Error {
public:
    enum class Code {
        randomGenerationFailed,  // the secure random generator refused to produce bytes
        cryptographicFailure,    // OpenSSL failed in a way no input explains
        invalidKeySize,          // a key of the wrong length was given
        malformedSealedBox,      // a sealed box too short to hold a nonce and a tag
        authenticationFailed,    // a sealed box was altered, or opened with another key
        invalidItemLabel,        // a key store service or account that is not UTF-8 text
        keyStoreUnavailable,     // the key store file or its folder cannot be read or written
        keyStoreCorrupt,         // the key store file exists but is not a key store
    };

    explicit SecurityError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;

private:
    Code code_;
};

}  // namespace platform::security
