#include "Platform/Security/SecurityError.h"

namespace platform::security {

std::string SecurityError::description() const {
    switch (code_) {
        case Code::randomGenerationFailed: return "The secure random generator could not produce bytes.";
        case Code::cryptographicFailure: return "The cryptographic operation failed.";
        case Code::invalidKeySize: return "The key does not have the required length.";
        case Code::malformedSealedBox: return "The sealed box is too short to hold a nonce and an authentication tag.";
        case Code::authenticationFailed:
            return "The sealed box could not be opened: it was altered or the key is wrong.";
        case Code::invalidItemLabel: return "The key store service or account is not valid UTF-8 text.";
        case Code::keyStoreUnavailable: return "The key store file could not be read or written.";
        case Code::keyStoreCorrupt: return "The key store file is damaged and was left untouched.";
    }
    return "Unknown security error.";
}

}  // namespace platform::security
