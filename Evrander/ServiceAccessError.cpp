/*
 * Maps an error kind to its text; anything but `pluginNotEnabled` reads as "unexpected".
 */
#include "Evrander/ServiceAccessError.h"

namespace evrander {

std::string errorKindName(ServiceAccessError::ErrorKind kind) {
    return kind == ServiceAccessError::ErrorKind::pluginNotEnabled ? "pluginNotEnabled" : "unexpected";
}

}  // namespace evrander
