/*
 * Turns icon fetch error values into fixed text through one switch.
 */
#include "Orvessel/Classes/IconLoadError.h"

namespace orvessel {

std::string_view description(IconLoadError error) {
    switch (error) {
        case IconLoadError::invalidInput: return "invalidInput";
        case IconLoadError::invalidResponse: return "invalidResponse";
        case IconLoadError::network: return "network";
        case IconLoadError::cache: return "cache";
        case IconLoadError::requestCleared: return "requestCleared";
        case IconLoadError::unknown: return "unknown";
    }
    // Reached only when the value matches no enumerator, for instance after a cast from an
    // integer.
    return "unknown";
}

}  // namespace orvessel
