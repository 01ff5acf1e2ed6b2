// The errors of the security layer: random generation, hashing and sealing, the key store and the private
// files under it.
//
// Each code has one fixed English description, followed by the system's reason when a system call caused
// the error; nothing secret (keys, item data, file contents) ever appears in an error. Thread safety:
// immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Security/Export.h"

#include <string>
#include <system_error>

namespace platform::security {

class PLATFORM_SECURITY_EXPORT SecurityError : public foundation::Error {
public:
    enum class Code {
        randomGenerationFailed,  // the secure random generator refused to produce bytes
        cryptographicFailure,    // OpenSSL failed in a way no input explains
        invalidKeySize,          // a key of the wrong length was given
        malformedSealedBox,      // a sealed box too short to hold a nonce and a tag
        authenticationFailed,    // a sealed box was altered, or opened with another key
        sealerSpent,             // a one-shot sealer was asked to seal a second time
        invalidItemLabel,        // a key store service or account that is not UTF-8 text
        keyStoreUnavailable,     // the key store file or its folder cannot be read or written
        keyStoreCorrupt,         // the key store file exists but is not a key store
        keyStoreMissing,         // the key store has no key for data sealed with one
        keyMismatch,             // sealed data does not open with the key it was given
        fileUnreadable,          // a private file exists but cannot be read
        folderNotMade,           // a private file's folder cannot be made
        fileNotWritten,          // a private file cannot be written to disk
        fileNotLocked,           // a lock file cannot be opened or locked
    };

    // `cause`, when set, is the system's error behind this one.
    explicit SecurityError(Code code, std::error_code cause = {}) : code_(code), cause_(cause) {}

    Code code() const { return code_; }
    // Whether it says that a key is missing or damaged (keyStoreMissing, keyStoreCorrupt, invalidKeySize,
    // keyMismatch): what the key sealed cannot be opened, and no retry brings the key back. Otherwise the
    // keys could not be had for now (a key store that cannot be read or written, a failing generator).
    bool isMissingOrDamagedKey() const;
    const std::error_code& cause() const { return cause_; }
    std::string description() const override;

private:
    Code code_;
    std::error_code cause_;
};

}  // namespace platform::security
