/*
 * Gives each error kind its name as text; the return after the switch covers a value outside the
 * enumeration, so every path yields a string.
 */
#include "Gallowin/Domain/Service/DastrelDataProviderServiceError.h"

namespace gallowin {

std::string DastrelDataProviderServiceError::description() const {
    switch (kind_) {
        case Kind::DastrelDataProviderEmptyStringError: return "DastrelDataProviderEmptyStringError";
        case Kind::DastrelDataProviderAdapterError: return "DastrelDataProviderAdapterError";
        case Kind::DastrelServiceMissingError: return "DastrelServiceMissingError";
    }
    return "DastrelServiceMissingError";
}

}  // namespace gallowin
