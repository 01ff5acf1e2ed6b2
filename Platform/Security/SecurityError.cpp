/*
 * Turns a security error code into its text and sorts the codes into lasting key problems and the
 * rest. The description is put together on request from the code's fixed sentence and the system's
 * reason, if there is one.
 */
#include "Platform/Security/SecurityError.h"

namespace platform::security {

namespace {

const char* fixedDescription(SecurityError::Code code) {
    using Code = SecurityError::Code;
    // The switch has no default, so compilers that check enum switches can point out a code
    // without a text. The return after it serves values outside the enumeration.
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
        case Code::keyStoreMissing: return "The key store has no key for data sealed with one; no new key was made.";
        case Code::keyMismatch:
            return "The data does not open with the key it was given: it was sealed with another key, or it is "
                   "damaged.";
        case Code::fileUnreadable: return "A private file could not be read.";
        case Code::folderNotMade: return "The folder of a private file could not be made.";
        case Code::fileNotWritten: return "A private file could not be written to disk.";
        case Code::fileNotLocked: return "A lock file could not be opened or locked.";
    }
    return "Unknown security error.";
}

}  // namespace

// A code not listed here counts as no key problem, so a new code for a lost or damaged key must be
// added. Note that authenticationFailed gives false, while keyMismatch gives true.
bool SecurityError::isMissingOrDamagedKey() const {
    switch (code_) {
        case Code::keyStoreMissing:
        case Code::keyStoreCorrupt:
        case Code::invalidKeySize:
        case Code::keyMismatch: return true;
        default: return false;
    }
}

std::string SecurityError::description() const {
    // The reason goes in front of the last character, so each fixed text must end with its full
    // stop. An error_code of value 0 tests false and adds nothing.
    std::string text = fixedDescription(code_);
    // "... could not be read (Permission denied)."
    if (cause_) text.insert(text.size() - 1, " (" + cause_.message() + ")");
    return text;
}

}  // namespace platform::security
