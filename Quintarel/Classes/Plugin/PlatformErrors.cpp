/*
 * Turns the error's kind into its fixed descriptive text.
 */
#include "Quintarel/Classes/Plugin/PlatformErrors.h"

namespace quintarel {

std::string PlatformErrors::description() const {
    return kind_ == Kind::apisRequired ? "apisRequired" : "servicesRequired";
}

}  // namespace quintarel
