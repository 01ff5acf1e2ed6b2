/*
 * Renders an error as the name of its kind; authError alone adds its message, as in "authError(no
 * token)".
 */
#include "Skelmira/NetworkClientError.h"

namespace skelmira {

std::string NetworkClientError::description() const {
    switch (kind_) {
        case Kind::authError: return "authError(" + message_ + ")";
        case Kind::invalidRequest: return "invalidRequest";
        case Kind::redirectRefused: return "redirectRefused";
    }
    return "invalidRequest";
}

}  // namespace skelmira
