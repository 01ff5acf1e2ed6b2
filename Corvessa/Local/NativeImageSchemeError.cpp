/*
 * Turns an error code into fixed text; the switch has no default, so a value outside the
 * enumeration reaches the general sentence.
 */
#include "Corvessa/Local/NativeImageSchemeError.h"

namespace corvessa {

std::string NativeImageSchemeError::description() const {
    switch (code_) {
        case Code::binaryDataManagerUnavailable: return "The binary data manager is unavailable.";
        case Code::invalidImageURL: return "The image URL has no https form.";
        case Code::notAnImage: return "The binary data is not an image.";
    }
    return "The image cannot be served.";
}

}  // namespace corvessa
