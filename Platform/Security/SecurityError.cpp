#include "Platform/Security/SecurityError.h"

namespace platform::security {

namespace {

const char* fixedDescription(SecurityError::Code code) {
    using Code = SecurityError::Code;
    switch (code) {
        case Code::randomGenerationFailed: return "The secure random generator could not produce bytes.";
        case Code::cryptographicFailure: return "The cryptographic operation failed.";
        case Code::invalidKeySize: return "The key does not have the required length.";
        case Code::malformedSealedBox: return "The sealed box is too short to hold a nonce and an authentication tag.";
        case Code::authenticationFailed:
            return "The sealed box could not be opened: it was altered or the key is wrong.";
        case Code::sealerSpent: return "The sealer has sealed already: its nonce seals one text only.";
        case Code::invalidItemLabel: return "The key store service or account is not valid UTF-8 text.";
        case Code::keyStoreUnavailable: return "The key store file could not be read or written.";
        case Code::keyStoreCorrupt: return "The key store file is damaged and was left untouched.";
        case Code::keyStoreMissing:
            return "The key store file is missing, though data sealed with its keys may remain; no new keys were made.";
        case Code::fileUnreadable: return "A private file could not be read.";
        case Code::folderNotMade: return "The folder of a private file could not be made.";
        case Code::fileNotWritten: return "A private file could not be written to disk.";
        case Code::fileNotLocked: return "A lock file could not be opened or locked.";
    }
    return "Unknown security error.";
}

}  // namespace

std::string SecurityError::description() const {
    std::string text = fixedDescription(code_);
    // "... could not be read (Permission denied)."
    if (cause_) text.insert(text.size() - 1, " (" + cause_.message() + ")");
    return text;
}

}  // namespace platform::security
