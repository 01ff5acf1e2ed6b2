/*
 * Renders a runtime state as text for reading; a failure without an error gives "failure()" rather
 * than dereferencing null.
 */
#include "Corvessa/MHC/RuntimeState.h"

namespace corvessa {

std::string RuntimeState::description() const {
    switch (kind) {
        case Kind::failure: return "failure(" + (error ? error->description() : std::string()) + ")";
        case Kind::unloaded: return "unloaded";
        case Kind::busy: return "busy";
        case Kind::ready: return "ready";
    }
    return "";
}

}  // namespace corvessa
