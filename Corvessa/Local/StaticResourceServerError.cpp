/*
 * Picks the sentence for the error's code; the unknown case, and a value outside the enumeration,
 * give the stored text instead.
 */
#include "Corvessa/Local/StaticResourceServerError.h"

namespace corvessa {

std::string StaticResourceServerError::description() const {
    switch (code_) {
        case Code::unknown: return text_;
        case Code::sslCredentialsUnavailable: return "The TLS identity of the local server cannot be loaded.";
        case Code::providerTimedOut: return "The static resource provider did not answer in time.";
    }
    return text_;
}

}  // namespace corvessa
