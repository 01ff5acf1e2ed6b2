/*
 * Turns the stored failure kind into a fixed English sentence, with a general one for values
 * outside the enumeration.
 */
#include "Orvessel/Classes/IconNetworkError.h"

namespace orvessel {

std::string IconNetworkError::description() const {
    switch (kind_) {
        case Kind::unsupportedRequest: return "The icon network does not send requests described by method and path.";
        case Kind::tooManyRedirects: return "The icon request was redirected too many times.";
    }
    return "The icon request failed.";
}

}  // namespace orvessel
