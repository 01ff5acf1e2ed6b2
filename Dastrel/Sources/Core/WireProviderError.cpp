/*
 * Renders a provider error as text, adding the payload in parentheses for the two cases that carry
 * one.
 */
#include "Dastrel/Sources/Core/WireProviderError.h"

namespace dastrel {

std::string WireProviderError::description() const {
    switch (kind_) {
        case Kind::jsException: return "jsException(" + payload_ + ")";
        case Kind::missingJSObject: return "missingJSObject(" + payload_ + ")";
        case Kind::loadingError: return "loadingError";
        case Kind::wiresNotFound: return "wiresNotFound";
    }
    // Reached only if kind_ holds none of the four enumerators.
    return "unknown";
}

}  // namespace dastrel
